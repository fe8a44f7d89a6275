/*
  Rows delivered with the empty database. The institution, settlement and
  street directories stay empty (they are loaded from the DBF files), the
  policy document kinds are added at the first start, and the database
  identity (DBGUID) is created at the first start.
*/

INSERT INTO ma_sectype (sectype_id, name, nameshort) VALUES (1, 'Терапевтический', 'Тер');
INSERT INTO ma_sectype (sectype_id, name, nameshort) VALUES (2, 'Педиатрический', 'Пед');
INSERT INTO ma_sectype (sectype_id, name, nameshort) VALUES (3, 'Врач общей практики', 'ВОП');
INSERT INTO ma_sectype (sectype_id, name, nameshort) VALUES (4, 'Семейный врач', 'Сем вр');
INSERT INTO ma_sectype (sectype_id, name, nameshort) VALUES (5, 'Комплексный терапевтический участок', 'Компл уч');
INSERT INTO ma_sectype (sectype_id, name, nameshort) VALUES (6, 'Участок в другой ЛПУ', 'Уч др ЛПУ');

INSERT INTO oper (oper_id, name) VALUES (1, 'Оператор');

-- The schema runner writes the program's version (project(VERSION) of the
-- build) in place of the mark.
INSERT INTO dbset (name, val_str) VALUES ('VERSION', '@ZANTREL_VERSION@');

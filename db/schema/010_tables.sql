/*
  Tables of the empty database zantrel_emp.new.

  The database is created with the default character set WIN1251 and SQL
  dialect 3. Texts are VARCHAR. There are no foreign keys on purpose:
  a deleted sector keeps its address rows until the clean-up removes them,
  a merge adds sectors before the doctors and departments they name, and
  the sector editor moves addresses to a new sector GUID after the update.
  The composition rules (one sector per house and age category) are checked
  by the program and by the view ma_cscross_v, not by constraints.

  The staging tables tmp_* are created and dropped by the merges and the
  reports themselves.
*/

/* ---------------------------------------------------------------- */
/* Reference directories (replaced by the DBF loader)               */
/* ---------------------------------------------------------------- */

/* Institutions. npp is the lpunpp of every other table. */
CREATE TABLE lpu (
  npp        INTEGER NOT NULL,
  nppprev    INTEGER,
  nppprev2   INTEGER,
  name       VARCHAR(250),
  nameshort  VARCHAR(120),
  namefull   VARCHAR(250),
  fomc       SMALLINT,
  okato      VARCHAR(20),
  okpo       VARCHAR(20),
  ogrn       VARCHAR(20),
  master     SMALLINT,
  nor_pay    NUMERIC(18,4),
  adress     VARCHAR(250),
  phone      VARCHAR(100),
  skor_mp    SMALLINT,
  date_end   DATE,
  CONSTRAINT pk_lpu PRIMARY KEY (npp)
);

/* Settlements and administrative units: region (2), district (3),
   city (3), settlement (3) digits. The own row of a level has the lower parts
   zeroed. A set datedel marks a deleted unit. */
CREATE TABLE city (
  city_id    VARCHAR(11) NOT NULL,
  name       VARCHAR(120),
  sokr       VARCHAR(20),
  indx       VARCHAR(10),
  okato      VARCHAR(20),
  dateins    TIMESTAMP,
  dateoper   TIMESTAMP,
  datedel    TIMESTAMP,
  CONSTRAINT pk_city PRIMARY KEY (city_id)
);

/* Streets of a settlement; street_id "0000" is no street. city_idm and
   street_idm give the main street when the row is an alias.
   Everything reads and writes the streets through the view street; the
   rows are in one table of the family street_1, street_2, ... A reload of
   the whole directory fills a fresh table of the family and points the view
   at it when it commits (data/FreshTableUnit). The view gives every column
   of its table, as it is, in the same order. */
CREATE TABLE street_1 (
  city_id    VARCHAR(11) NOT NULL,
  street_id  VARCHAR(4) NOT NULL,
  name       VARCHAR(120),
  sokr       VARCHAR(20),
  indx       VARCHAR(10),
  street_npp INTEGER,
  city_idm   VARCHAR(15),
  street_idm VARCHAR(15),
  dateins    TIMESTAMP,
  dateoper   TIMESTAMP,
  datedel    TIMESTAMP
);

/* The key of the streets is a unique index, not a constraint: a reload
   switches it off with the other indexes and has the engine build it once
   when the load commits (a constraint's index cannot be switched off). */
CREATE UNIQUE INDEX pk_street_1 ON street_1 (city_id, street_id);

/* The mark of a table of the family (data/FreshTableUnit drops no other). */
COMMENT ON TABLE street_1 IS 'Строки представления STREET (перезагрузка справочника)';

CREATE VIEW street (city_id, street_id, name, sokr, indx, street_npp, city_idm, street_idm, dateins, dateoper,
                    datedel)
AS SELECT city_id, street_id, name, sokr, indx, street_npp, city_idm, street_idm, dateins, dateoper, datedel
FROM street_1;

/* Sector types (seeded, see 090_seed.sql). */
CREATE TABLE ma_sectype (
  sectype_id SMALLINT NOT NULL,
  name       VARCHAR(100),
  nameshort  VARCHAR(30),
  CONSTRAINT pk_ma_sectype PRIMARY KEY (sectype_id)
);

/* Kinds of insurance policy documents (filled at the first start). */
CREATE TABLE ff_f008 (
  iddoc      SMALLINT NOT NULL,
  docname    VARCHAR(100),
  docname_s  VARCHAR(30),
  docname_a  VARCHAR(5),
  datebeg    DATE,
  CONSTRAINT pk_ff_f008 PRIMARY KEY (iddoc)
);

/* Operators (shown as the author of a change). */
CREATE TABLE oper (
  oper_id    INTEGER NOT NULL,
  name       VARCHAR(100),
  CONSTRAINT pk_oper PRIMARY KEY (oper_id)
);

/* ---------------------------------------------------------------- */
/* Own data                                                         */
/* ---------------------------------------------------------------- */

/* Sectors. guid is the upper-case GUID with braces; the natural key is
   institution + type + number, and a name is used once per institution. */
CREATE TABLE ma_sector (
  guid       VARCHAR(38) NOT NULL,
  lpunpp     INTEGER NOT NULL,
  idsect     INTEGER NOT NULL,
  namesect   VARCHAR(30) NOT NULL,
  sectype_id SMALLINT NOT NULL,
  atp        SMALLINT NOT NULL,
  defsect    VARCHAR(100),
  doct_ss    VARCHAR(11),
  dept_id    VARCHAR(8),
  numexport  INTEGER DEFAULT 0,
  dateexport TIMESTAMP,
  dateins    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  dateoper   TIMESTAMP,
  oper_id    INTEGER,
  CONSTRAINT pk_ma_sector PRIMARY KEY (guid),
  CONSTRAINT uq_ma_sector_number UNIQUE (lpunpp, sectype_id, idsect),
  CONSTRAINT uq_ma_sector_name UNIQUE (lpunpp, namesect)
);

/* Address composition of the sectors: one row per house, whole street
   (house 0) or whole settlement (street "0000", house 0). ind_house is
   empty when the house has no index. The five key columns identify a row. */
CREATE TABLE ma_addr (
  guid       VARCHAR(38) NOT NULL,
  lpunpp     INTEGER NOT NULL,
  city_id    VARCHAR(11) NOT NULL,
  street_id  VARCHAR(4) NOT NULL,
  house      NUMERIC(5,0) NOT NULL,
  ind_house  VARCHAR(3) DEFAULT '' NOT NULL,
  dateins    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  dateoper   TIMESTAMP,
  oper_id    INTEGER,
  CONSTRAINT pk_ma_addr PRIMARY KEY (guid, city_id, street_id, house, ind_house)
);

/* Sector doctors of an institution, identified by their SNILS. */
CREATE TABLE ma_doct (
  lpunpp     INTEGER NOT NULL,
  ss         VARCHAR(11) NOT NULL,
  fam        VARCHAR(40),
  im         VARCHAR(40),
  ot         VARCHAR(40),
  dr         DATE,
  kval       SMALLINT,
  dateins    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  dateoper   TIMESTAMP,
  CONSTRAINT pk_ma_doct PRIMARY KEY (lpunpp, ss)
);

/* Departments of an institution. */
CREATE TABLE ma_dept (
  lpunpp     INTEGER NOT NULL,
  dept_id    VARCHAR(8) NOT NULL,
  name       VARCHAR(80),
  dateins    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  dateoper   TIMESTAMP,
  CONSTRAINT pk_ma_dept PRIMARY KEY (lpunpp, dept_id)
);

/* Attachment (rtype 1) and detachment (rtype 2) applications.
   status 0 = not exported yet, 1 = exported. */
CREATE TABLE ma_appl (
  guid       VARCHAR(38) NOT NULL,
  lpunpp     INTEGER NOT NULL,
  rtype      SMALLINT,
  vpolis     SMALLINT,
  spolis     VARCHAR(10),
  npolis     VARCHAR(20),
  fam        VARCHAR(40),
  im         VARCHAR(40),
  ot         VARCHAR(40),
  w          SMALLINT,
  dr         DATE,
  n_at       VARCHAR(15),
  d_at       DATE,
  status     SMALLINT DEFAULT 0 NOT NULL,
  filename   VARCHAR(255),
  numexport  INTEGER DEFAULT 0,
  sectype_id SMALLINT,
  idsect     INTEGER,
  cmt        VARCHAR(100),
  dateins    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  dateoper   TIMESTAMP,
  CONSTRAINT pk_ma_appl PRIMARY KEY (guid)
);

/* Database settings: "VERSION" (structure version) and "DBGUID"
   (identity of the database, created at the first start). */
CREATE TABLE dbset (
  name       VARCHAR(50) NOT NULL,
  val_str    VARCHAR(255),
  CONSTRAINT pk_dbset PRIMARY KEY (name)
);

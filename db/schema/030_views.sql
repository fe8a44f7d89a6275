/*
  Views read by the registers, the consistency checks and the reports.
*/

/* Institutions for display. terrname is the name of the parent row
   (nppprev), terrname_ the name of the second-level parent (nppprev2),
   the territory named in reports. An empty OKATO reads as null, so that
   the first five digits can be cast without an error. */
CREATE VIEW lpu_v (npp, nppprev, nppprev2, name, nameshort, namefull,
                   terrname, terrname_, okato, okpo, foms, master, nor_pay,
                   ogrn, addr, phone, skor_mp, date_end)
AS
SELECT l.npp, l.nppprev, l.nppprev2, l.name, l.nameshort, l.namefull,
       p.name, p2.name, NULLIF(TRIM(l.okato), ''), l.okpo, l.fomc, l.master,
       l.nor_pay, l.ogrn, l.adress, l.phone, l.skor_mp, l.date_end
FROM lpu l
LEFT JOIN lpu p ON p.npp = l.nppprev
LEFT JOIN lpu p2 ON p2.npp = l.nppprev2;

/* Territories by OKATO prefix: the territory rows of the institution
   directory (rows that are the parent of another row) keyed by the first
   five digits of their own OKATO code. One row per prefix (the smallest
   territory code when two territories share one). */
CREATE VIEW terrokato_v (okatosubtr, terr_id)
AS
SELECT CAST(SUBSTRING(t.okato FROM 1 FOR 5) AS INTEGER), MIN(t.npp)
FROM lpu t
WHERE t.okato SIMILAR TO '[0-9]{5}%'
  AND EXISTS (SELECT 1 FROM lpu c WHERE c.nppprev = t.npp AND c.npp <> t.npp)
GROUP BY CAST(SUBSTRING(t.okato FROM 1 FOR 5) AS INTEGER);

/* Doctors for display: dlabel is the surname, the initials and the SNILS
   in square brackets, e.g. "ПЕТРОВА А В [11223344595]". */
CREATE VIEW ma_doct_v (lpunpp, ss, dlabel, kvalname, fam, im, ot, dr, kval)
AS
SELECT d.lpunpp, d.ss,
       TRIM(TRIM(COALESCE(d.fam, '')) || ' ' ||
            SUBSTRING(TRIM(COALESCE(d.im, '')) FROM 1 FOR 1) || ' ' ||
            SUBSTRING(TRIM(COALESCE(d.ot, '')) FROM 1 FOR 1)) || ' [' || d.ss || ']',
       CASE d.kval WHEN 1 THEN 'Врач' WHEN 2 THEN 'Фельдшер' END,
       d.fam, d.im, d.ot, d.dr, d.kval
FROM ma_doct d;

/*
  Overlapping addresses between two different sectors of one institution
  whose age categories are equal (atp compared for equality: a sector of
  adults does not overlap a sector of children, and a sector of adults
  and children overlaps only another sector of adults and children).
  Settlement and street codes are compared as stored.

  Kinds (lvl, lvlname); each overlapping pair of rows is listed once:
    1  the same house (settlement, street, house > 0 and index) in two
       sectors; side 1 is the sector with the smaller guid;
    2  a house (house > 0 on a street) and the whole street (house 0) of
       the same settlement and street; side 1 is the house, side 2 the
       whole street;
    3  a house or a street and the whole settlement (street "0000",
       house 0) of the same settlement; side 1 is the house or street,
       side 2 the whole settlement;
    4  the same whole street (house 0) in two sectors; side 1 has the
       smaller guid;
    5  the same whole settlement in two sectors; side 1 has the smaller
       guid.
  A sector never overlaps itself. Address rows without a sector are not
  considered, nor side 1 rows whose lpunpp differs from that of their
  sector. lpunpp is that of side 1 (equal to that of both sectors). Each
  branch gives it as a plain column of the table it starts from, so that
  a condition on lpunpp reaches that table and its index.

  Plans. Each branch is an inner join of the table it starts from and
  the address rows it drives (neither side can be found from the other
  in the wrong direction), then outer joins, which Firebird runs in the
  order written: the WHERE conditions on them drop the rows left without
  a partner, so the result is that of inner joins. An outer join never
  looks up a compound index with a null key part (a null there makes
  Firebird scan the whole prefix): its keys come from the inner pair,
  and only the sectors (by guid alone) may be looked up with a null.
  The "+ 0" and the concatenations of an empty string keep each
  condition from being read from the wrong side, and a house condition
  from taking ix_ma_addr_house_guid where another index does the work.
    kind 1 starts from the address rows of the institution (by lpunpp)
       and finds the rows of a greater guid at the same place (by
       settlement, street, house, index). The sectors are read only for
       the pairs found. This kind costs one index look-up per house of
       the institution.
    kinds 2 and 3 start from the sectors of the institution (side 2, by
       lpunpp) and their whole streets or settlements (by house 0 and
       guid, few rows), then the rows of the institution in that street
       or settlement (by lpunpp, settlement, street), then their sectors.
    kinds 4 and 5 start from the sectors of the institution (side 1) and
       their whole streets or settlements, then the same whole street or
       settlement in rows of a greater guid (by settlement, street, house),
       then their sectors.
  Without the hints the optimizer pairs every address with every sector
  of the institution.
*/
CREATE VIEW ma_cscross_v (lpunpp, lvl, lvlname,
                          stype, id, atp, cid, sid, hs, ihs,
                          stype2, id2, atp2, cid2, sid2, hs2, ihs2,
                          guid, guid2)
AS
SELECT a1.lpunpp, 1, CAST('Дом в двух участках' AS VARCHAR(60)),
       s1.sectype_id, s1.idsect, s1.atp, a1.city_id, a1.street_id, a1.house, a1.ind_house,
       s2.sectype_id, s2.idsect, s2.atp, a2.city_id, a2.street_id, a2.house, a2.ind_house,
       s1.guid, s2.guid
FROM ma_addr a1
JOIN ma_addr a2 ON a2.city_id = a1.city_id || '' AND a2.street_id = a1.street_id || ''
               AND a2.house = a1.house + 0 AND a2.ind_house = a1.ind_house || ''
               AND a2.guid || '' > a1.guid || ''
LEFT JOIN ma_sector s1 ON s1.guid = a1.guid || ''
LEFT JOIN ma_sector s2 ON s2.guid = a2.guid || ''
WHERE a1.house + 0 > 0
  AND s1.lpunpp + 0 = a1.lpunpp + 0 AND s2.lpunpp + 0 = a1.lpunpp + 0
  AND s2.atp + 0 = s1.atp + 0
UNION ALL
SELECT s2.lpunpp, 2, CAST('Дом и вся улица' AS VARCHAR(60)),
       s1.sectype_id, s1.idsect, s1.atp, a1.city_id, a1.street_id, a1.house, a1.ind_house,
       s2.sectype_id, s2.idsect, s2.atp, a2.city_id, a2.street_id, a2.house, a2.ind_house,
       s1.guid, s2.guid
FROM ma_sector s2
JOIN ma_addr a2 ON a2.house = 0 AND a2.guid = s2.guid || ''
LEFT JOIN ma_addr a1 ON a1.lpunpp = s2.lpunpp + 0 AND a1.city_id = a2.city_id || ''
                    AND a1.street_id = a2.street_id || '' AND a1.house > 0
LEFT JOIN ma_sector s1 ON s1.guid = a1.guid || ''
WHERE a2.street_id <> '0000'
  AND s1.lpunpp + 0 = s2.lpunpp + 0
  AND s1.atp + 0 = s2.atp + 0 AND s1.guid || '' <> s2.guid || ''
UNION ALL
SELECT s2.lpunpp, 3, CAST('Адрес и весь н.п.' AS VARCHAR(60)),
       s1.sectype_id, s1.idsect, s1.atp, a1.city_id, a1.street_id, a1.house, a1.ind_house,
       s2.sectype_id, s2.idsect, s2.atp, a2.city_id, a2.street_id, a2.house, a2.ind_house,
       s1.guid, s2.guid
FROM ma_sector s2
JOIN ma_addr a2 ON a2.house = 0 AND a2.guid = s2.guid || ''
LEFT JOIN ma_addr a1 ON a1.lpunpp = s2.lpunpp + 0 AND a1.city_id = a2.city_id || ''
LEFT JOIN ma_sector s1 ON s1.guid = a1.guid || ''
WHERE a2.street_id || '' = '0000' AND (a1.street_id <> '0000' OR a1.house > 0)
  AND s1.lpunpp + 0 = s2.lpunpp + 0
  AND s1.atp + 0 = s2.atp + 0 AND s1.guid || '' <> s2.guid || ''
UNION ALL
SELECT s1.lpunpp, 4, CAST('Вся улица в двух участках' AS VARCHAR(60)),
       s1.sectype_id, s1.idsect, s1.atp, a1.city_id, a1.street_id, a1.house, a1.ind_house,
       s2.sectype_id, s2.idsect, s2.atp, a2.city_id, a2.street_id, a2.house, a2.ind_house,
       s1.guid, s2.guid
FROM ma_sector s1
JOIN ma_addr a1 ON a1.house = 0 AND a1.guid = s1.guid || ''
LEFT JOIN ma_addr a2 ON a2.city_id = a1.city_id || '' AND a2.street_id = a1.street_id || ''
                    AND a2.house = 0 AND a2.guid || '' > a1.guid || ''
LEFT JOIN ma_sector s2 ON s2.guid = a2.guid || ''
WHERE a1.street_id <> '0000'
  AND a1.lpunpp + 0 = s1.lpunpp + 0 AND s2.lpunpp + 0 = s1.lpunpp + 0
  AND s2.atp + 0 = s1.atp + 0
UNION ALL
SELECT s1.lpunpp, 5, CAST('Весь н.п. в двух участках' AS VARCHAR(60)),
       s1.sectype_id, s1.idsect, s1.atp, a1.city_id, a1.street_id, a1.house, a1.ind_house,
       s2.sectype_id, s2.idsect, s2.atp, a2.city_id, a2.street_id, a2.house, a2.ind_house,
       s1.guid, s2.guid
FROM ma_sector s1
JOIN ma_addr a1 ON a1.house = 0 AND a1.guid = s1.guid || ''
LEFT JOIN ma_addr a2 ON a2.city_id = a1.city_id || '' AND a2.street_id = '0000'
                    AND a2.house = 0 AND a2.guid || '' > a1.guid || ''
LEFT JOIN ma_sector s2 ON s2.guid = a2.guid || ''
WHERE a1.street_id || '' = '0000'
  AND a1.lpunpp + 0 = s1.lpunpp + 0 AND s2.lpunpp + 0 = s1.lpunpp + 0
  AND s2.atp + 0 = s1.atp + 0;

/*
  Address rows of sectors that refer to a settlement or a street that is
  deleted (datedel set) or missing in the directories. One row per sector,
  settlement, street and kind; a missing or deleted settlement hides the
  street findings of the same rows.
    1  settlement deleted        2  settlement missing
    3  street deleted            4  street missing
  The distinct settlements and streets of each sector are taken first (a
  condition on lpunpp reaches the sectors and their index), so the
  directories are read once per sector and street, not once per house.
*/
CREATE VIEW ma_csdel_v (lpunpp, lvl, lvlname, stype, id, atp, city_id, street_id, guid)
AS
SELECT d.lpunpp,
       CASE WHEN c.city_id IS NULL THEN 2
            WHEN c.datedel IS NOT NULL THEN 1
            WHEN st.city_id IS NULL THEN 4
            ELSE 3 END,
       CAST(CASE WHEN c.city_id IS NULL THEN 'Н.п. отсутствует в справочнике'
                 WHEN c.datedel IS NOT NULL THEN 'Н.п. удален из справочника'
                 WHEN st.city_id IS NULL THEN 'Улица отсутствует в справочнике'
                 ELSE 'Улица удалена из справочника' END AS VARCHAR(60)),
       d.sectype_id, d.idsect, d.atp, d.city_id, d.street_id, d.guid
FROM (SELECT DISTINCT s.lpunpp, s.sectype_id, s.idsect, s.atp, a.city_id, a.street_id, s.guid
      FROM ma_sector s
      JOIN ma_addr a ON a.guid = s.guid || '') d
LEFT JOIN city c ON c.city_id = d.city_id
LEFT JOIN street st ON st.city_id = d.city_id AND st.street_id = d.street_id
WHERE c.city_id IS NULL
   OR c.datedel IS NOT NULL
   OR (d.street_id <> '0000' AND (st.city_id IS NULL OR st.datedel IS NOT NULL));

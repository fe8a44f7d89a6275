/*
  Indexes for the look-ups of the program (the primary and unique keys of
  010_tables.sql already give city by city_id, street_1 by city_id + street_id,
  ma_addr by guid, ma_sector by guid and by lpunpp + type + number,
  ma_doct by lpunpp + ss, ma_dept by lpunpp + dept_id).
*/

/* Institution directory: children of a territory. */
CREATE INDEX ix_lpu_nppprev ON lpu (nppprev);
CREATE INDEX ix_lpu_nppprev2 ON lpu (nppprev2);

/* Streets by their unique number and by the main street of an alias. */
CREATE INDEX ix_street_npp_1 ON street_1 (street_npp);
CREATE INDEX ix_street_main_1 ON street_1 (city_idm, street_idm);

/* Address rows: the duplicate tests of the address screens (institution,
   settlement, street, house), the overlap view (settlement, street,
   house), the per-institution counts, and the address order of the
   exchange packages (settlement, street, house, index: read in index
   order, the export needs no sort of its own). */
CREATE INDEX ix_ma_addr_lpu_addr ON ma_addr (lpunpp, city_id, street_id, house);
CREATE INDEX ix_ma_addr_addr ON ma_addr (city_id, street_id, house, ind_house);

/* Address rows: the whole streets and settlements (house 0) of a sector,
   where the overlap view starts its kinds 2 to 5. The house goes first so
   that a look-up by guid alone still takes the primary key (the export
   reads the address order from ix_ma_addr_addr, not from the sectors). */
CREATE INDEX ix_ma_addr_house_guid ON ma_addr (house, guid);

/* Sectors of a doctor or a department. */
CREATE INDEX ix_ma_sector_doct ON ma_sector (lpunpp, doct_ss);
CREATE INDEX ix_ma_sector_dept ON ma_sector (lpunpp, dept_id);

/* Applications of an institution by status and by target sector. */
CREATE INDEX ix_ma_appl_status ON ma_appl (lpunpp, status);
CREATE INDEX ix_ma_appl_sector ON ma_appl (lpunpp, sectype_id, idsect);
CREATE INDEX ix_ma_appl_policy ON ma_appl (lpunpp, npolis);

/* Settings are read by their upper-cased name: one row per name. */
CREATE UNIQUE INDEX ux_dbset_upper_name ON dbset COMPUTED BY (UPPER(name));

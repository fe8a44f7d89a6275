/*
  The start-up asks whether the street directory holds a row of kind "ДОМ"
  or one without street_npp. With a region's directory (a million streets)
  an index answers at once where a scan of the table would take a second;
  the empty street_npp is answered by ix_street_npp_1.
*/
CREATE INDEX ix_street_sokr_upper_1 ON street_1 COMPUTED BY (UPPER(sokr));

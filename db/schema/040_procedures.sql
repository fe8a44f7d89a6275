/*
  Selectable procedures for readable addresses and street comparison.

  Address codes: city_id has 11 digits, region (2) + district (3) +
  city (3) + settlement (3), street_id 4 digits ("0000" = no street). The
  directory row of a level has the lower parts replaced by zeros.

  Names of one level (getaddrpart): the directory name and its kind
  abbreviation (sokr), trimmed:
    region and district:           name first, "Псковская обл", "Печорский р-н"
                                   (sokr "г" and "Респ" go first: "г Москва")
    city, settlement and street:   kind first, "г Псков", "д Ивановка", "ул Ленина"
  The text is at most 50 characters (the report tables hold 50).

  Full address (getaddr2): the present levels joined by ", ", then the
  house as "дом 12" with its index attached when it starts with a letter
  ("дом 12А") and after a slash when it starts with a digit ("дом 12/1"):
    "Псковская обл, г Псков, ул Ленина, дом 12А"
  A level whose part is present in the code but whose directory row is
  missing appears as its code in square brackets, "[58000001000]".
  A null or zero house (and a null index) gives the address of the whole
  street or, with street "0000", of the whole settlement.
*/

SET TERM ^ ;

/* Name of one level of an address: 1 region, 2 district, 3 city,
   4 settlement, 5 street. Null when the level is not part of the code or
   its directory row is missing. Always one row. */
CREATE PROCEDURE getaddrpart (alevel INTEGER, acity_id VARCHAR(20), astreet_id VARCHAR(20))
RETURNS (saddrpart VARCHAR(50))
AS
DECLARE VARIABLE code VARCHAR(11);
DECLARE VARIABLE nm VARCHAR(120);
DECLARE VARIABLE sk VARCHAR(20);
DECLARE VARIABLE txt VARCHAR(200);
BEGIN
  saddrpart = NULL;
  acity_id = TRIM(acity_id);
  astreet_id = TRIM(astreet_id);
  IF (CHAR_LENGTH(acity_id) = 11) THEN
  BEGIN
    code = NULL;
    nm = NULL;
    sk = NULL;
    IF (alevel = 1 AND SUBSTRING(acity_id FROM 1 FOR 2) <> '00') THEN
      code = SUBSTRING(acity_id FROM 1 FOR 2) || '000000000';
    ELSE IF (alevel = 2 AND SUBSTRING(acity_id FROM 3 FOR 3) <> '000') THEN
      code = SUBSTRING(acity_id FROM 1 FOR 5) || '000000';
    ELSE IF (alevel = 3 AND SUBSTRING(acity_id FROM 6 FOR 3) <> '000') THEN
      code = SUBSTRING(acity_id FROM 1 FOR 8) || '000';
    ELSE IF (alevel = 4 AND SUBSTRING(acity_id FROM 9 FOR 3) <> '000') THEN
      code = acity_id;

    IF (code IS NOT NULL) THEN
      SELECT TRIM(c.name), TRIM(c.sokr) FROM city c WHERE c.city_id = :code
        INTO :nm, :sk;
    ELSE IF (alevel = 5 AND CHAR_LENGTH(astreet_id) = 4 AND astreet_id <> '0000') THEN
      SELECT TRIM(s.name), TRIM(s.sokr) FROM street s
        WHERE s.city_id = :acity_id AND s.street_id = :astreet_id
        INTO :nm, :sk;

    IF (nm IS NOT NULL) THEN
    BEGIN
      IF (COALESCE(sk, '') = '') THEN
        txt = nm;
      ELSE IF (alevel >= 3 OR sk = 'г' OR sk = 'Респ') THEN
        txt = sk || ' ' || nm;
      ELSE
        txt = nm || ' ' || sk;
      saddrpart = SUBSTRING(txt FROM 1 FOR 50);
    END
  END
  SUSPEND;
END^

/* The full readable address of a settlement or street code with an
   optional house and house index. Null for a code that is not 11 digits
   long. Always one row. */
CREATE PROCEDURE getaddr2 (acity_id VARCHAR(20), astreet_id VARCHAR(20), ahouse INTEGER, aind_house VARCHAR(20))
RETURNS (saddr VARCHAR(400))
AS
DECLARE VARIABLE lvl INTEGER;
DECLARE VARIABLE present SMALLINT;
DECLARE VARIABLE code VARCHAR(15);
DECLARE VARIABLE part VARCHAR(50);
DECLARE VARIABLE idx VARCHAR(20);
BEGIN
  saddr = NULL;
  acity_id = TRIM(acity_id);
  astreet_id = COALESCE(TRIM(astreet_id), '');
  IF (astreet_id = '') THEN
    astreet_id = '0000';
  IF (CHAR_LENGTH(acity_id) = 11) THEN
  BEGIN
    saddr = '';
    lvl = 1;
    WHILE (lvl <= 5) DO
    BEGIN
      present = 0;
      code = NULL;
      IF (lvl = 1 AND SUBSTRING(acity_id FROM 1 FOR 2) <> '00') THEN
        code = SUBSTRING(acity_id FROM 1 FOR 2) || '000000000';
      ELSE IF (lvl = 2 AND SUBSTRING(acity_id FROM 3 FOR 3) <> '000') THEN
        code = SUBSTRING(acity_id FROM 1 FOR 5) || '000000';
      ELSE IF (lvl = 3 AND SUBSTRING(acity_id FROM 6 FOR 3) <> '000') THEN
        code = SUBSTRING(acity_id FROM 1 FOR 8) || '000';
      ELSE IF (lvl = 4 AND SUBSTRING(acity_id FROM 9 FOR 3) <> '000') THEN
        code = acity_id;
      ELSE IF (lvl = 5 AND astreet_id <> '0000') THEN
        code = acity_id || astreet_id;

      IF (code IS NOT NULL) THEN
      BEGIN
        part = NULL;
        SELECT p.saddrpart FROM getaddrpart(:lvl, :acity_id, :astreet_id) p INTO :part;
        IF (part IS NULL) THEN
          part = '[' || code || ']';
        IF (saddr <> '') THEN
          saddr = saddr || ', ';
        saddr = saddr || part;
      END
      lvl = lvl + 1;
    END

    IF (ahouse IS NOT NULL AND ahouse > 0) THEN
    BEGIN
      idx = COALESCE(TRIM(aind_house), '');
      IF (saddr <> '') THEN
        saddr = saddr || ', ';
      saddr = saddr || 'дом ' || ahouse;
      IF (idx <> '') THEN
      BEGIN
        IF (SUBSTRING(idx FROM 1 FOR 1) BETWEEN '0' AND '9') THEN
          saddr = saddr || '/' || idx;
        ELSE
          saddr = saddr || idx;
      END
    END
  END
  SUSPEND;
END^

/* 1 when the two codes denote the same street, else 0: the codes are
   equal, or one street is an alias (city_idm, street_idm) of the other,
   or both are aliases of the same main street. A main-street code may
   also be given as one 15-digit city_idm with an empty street_idm.
   Street "0000" (no street) only equals itself in the same settlement.
   Always one row. */
CREATE PROCEDURE comparestreet (acity_id VARCHAR(20), astreet_id VARCHAR(20),
                                acity_id2 VARCHAR(20), astreet_id2 VARCHAR(20))
RETURNS (ires INTEGER)
AS
DECLARE VARIABLE mc1 VARCHAR(20);
DECLARE VARIABLE ms1 VARCHAR(20);
DECLARE VARIABLE mc2 VARCHAR(20);
DECLARE VARIABLE ms2 VARCHAR(20);
DECLARE VARIABLE tc VARCHAR(20);
DECLARE VARIABLE ts VARCHAR(20);
BEGIN
  ires = 0;
  acity_id = TRIM(acity_id);
  astreet_id = TRIM(astreet_id);
  acity_id2 = TRIM(acity_id2);
  astreet_id2 = TRIM(astreet_id2);
  IF (acity_id IS NOT NULL AND astreet_id IS NOT NULL
      AND acity_id2 IS NOT NULL AND astreet_id2 IS NOT NULL) THEN
  BEGIN
    IF (acity_id = acity_id2 AND astreet_id = astreet_id2) THEN
      ires = 1;
    ELSE IF (astreet_id <> '0000' AND astreet_id2 <> '0000') THEN
    BEGIN
      /* main street of the first code */
      mc1 = acity_id;
      ms1 = astreet_id;
      tc = NULL;
      ts = NULL;
      SELECT TRIM(COALESCE(s.city_idm, '')), TRIM(COALESCE(s.street_idm, ''))
        FROM street s WHERE s.city_id = :acity_id AND s.street_id = :astreet_id
        INTO :tc, :ts;
      IF (CHAR_LENGTH(tc) = 15 AND ts = '') THEN
      BEGIN
        ts = SUBSTRING(tc FROM 12 FOR 4);
        tc = SUBSTRING(tc FROM 1 FOR 11);
      END
      IF (CHAR_LENGTH(tc) = 11 AND CHAR_LENGTH(ts) = 4 AND ts <> '0000') THEN
      BEGIN
        mc1 = tc;
        ms1 = ts;
      END

      /* main street of the second code */
      mc2 = acity_id2;
      ms2 = astreet_id2;
      tc = NULL;
      ts = NULL;
      SELECT TRIM(COALESCE(s.city_idm, '')), TRIM(COALESCE(s.street_idm, ''))
        FROM street s WHERE s.city_id = :acity_id2 AND s.street_id = :astreet_id2
        INTO :tc, :ts;
      IF (CHAR_LENGTH(tc) = 15 AND ts = '') THEN
      BEGIN
        ts = SUBSTRING(tc FROM 12 FOR 4);
        tc = SUBSTRING(tc FROM 1 FOR 11);
      END
      IF (CHAR_LENGTH(tc) = 11 AND CHAR_LENGTH(ts) = 4 AND ts <> '0000') THEN
      BEGIN
        mc2 = tc;
        ms2 = ts;
      END

      IF ((mc1 = acity_id2 AND ms1 = astreet_id2)
          OR (acity_id = mc2 AND astreet_id = ms2)
          OR (mc1 = mc2 AND ms1 = ms2)) THEN
        ires = 1;
    END
  END
  SUSPEND;
END^

SET TERM ; ^

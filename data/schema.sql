-- Schema of data.bin. Dates are stored as 'YYYY-MM-DD' text in columns declared DATE.
CREATE TABLE ruote (
  enumeratore    INTEGER PRIMARY KEY,
  enumeratoreBit INTEGER NOT NULL,
  ruotaAlias     TEXT NOT NULL UNIQUE,
  ruotaNome      TEXT NOT NULL,
  isvisible      INTEGER NOT NULL DEFAULT 1,
  sortOrder      INTEGER NOT NULL
);

CREATE TABLE storico (
  id             INTEGER PRIMARY KEY AUTOINCREMENT,
  concorsoNumero INTEGER NOT NULL,
  dtEstr         DATE NOT NULL,
  ruota          TEXT NOT NULL,
  estr1 INTEGER, estr2 INTEGER, estr3 INTEGER, estr4 INTEGER, estr5 INTEGER
);
-- One row per date and wheel: a duplicate would double every count of every analysis.
CREATE UNIQUE INDEX ux_storico_dtEstr_ruota ON storico(dtEstr, ruota);
-- The analyses read the five numbers of every draw in date order, for one wheel or for all:
-- these two indexes hold them, so such a scan never goes back to the table.
CREATE INDEX ix_storico_ruota_dtEstr ON storico(ruota, dtEstr, estr1, estr2, estr3, estr4, estr5);
CREATE INDEX ix_storico_dtEstr_estr ON storico(dtEstr, ruota, estr1, estr2, estr3, estr4, estr5);
-- The number searches look numbers up column by column (estrN IN (...)) and list the draw dates
-- with their contest numbers; these indexes spare them full scans of the archive.
CREATE INDEX ix_storico_estr1 ON storico(estr1);
CREATE INDEX ix_storico_estr2 ON storico(estr2);
CREATE INDEX ix_storico_estr3 ON storico(estr3);
CREATE INDEX ix_storico_estr4 ON storico(estr4);
CREATE INDEX ix_storico_estr5 ON storico(estr5);
CREATE INDEX ix_storico_dtEstr_concorso ON storico(dtEstr, concorsoNumero);

CREATE TABLE tCfg (
  chiave  TEXT NOT NULL,
  sezione TEXT NOT NULL,
  valore  TEXT,
  PRIMARY KEY (chiave, sezione)
);

CREATE TABLE tRicerche (
  idRicerca    INTEGER PRIMARY KEY,
  descRicerca  TEXT,
  numeri       TEXT,
  combinazione INTEGER,
  ruote        TEXT,
  dtSave       DATE,
  dtDa         DATE,
  dtA          DATE
);

CREATE TABLE tSistemi (
  idSis       INTEGER PRIMARY KEY,
  titolo      TEXT,
  descrizione TEXT,
  numeri      TEXT,
  qtaNumeri   INTEGER,
  nGiocate    INTEGER,
  kColonne    INTEGER,
  garanzia    INTEGER,
  sisTipo     TEXT
);

CREATE TABLE tSistemaDetail (
  id           INTEGER PRIMARY KEY AUTOINCREMENT,
  idSis        INTEGER NOT NULL,
  combinazione TEXT
);
CREATE INDEX ix_tSistemaDetail_idSis ON tSistemaDetail(idSis);

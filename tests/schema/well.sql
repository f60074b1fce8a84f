-- One well's database. The decoded measurement columns join with the measurement views.
CREATE TABLE DECODETABLE (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    [4301] NVARCHAR(50),
    [4303] REAL,
    [4304] DATETIME,
    [4305] INT,
    [4306] FLOAT,
    [4307] REAL,
    [4311] INT
);

-- The main database: the tables and columns the server reads and writes.
CREATE TABLE WellInformation (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    WELLNameSource NVARCHAR(100),
    WELLName NVARCHAR(100)
);

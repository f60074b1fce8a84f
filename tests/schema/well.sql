-- One well's database. The decoded measurement columns join with the measurement views.
CREATE TABLE DECODETABLE (
    ID INTEGER PRIMARY KEY AUTOINCREMENT
);

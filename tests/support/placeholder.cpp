// Test support: SQLite fixtures, the in-process server and its clients live here.

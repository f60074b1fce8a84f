-- A small fleet for the summary: three online wells (A, C, D), two offline (E, F), one with
-- stats 2 (G).
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime) VALUES ('A','db_a',1,'2024-01-01 08:00:00');
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime) VALUES ('E','db_e',0,'2024-01-02 08:00:00');
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime) VALUES ('C','db_c',1,'2024-01-03 08:00:00');
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime) VALUES ('F','db_f',0,'2024-01-04 08:00:00');
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime) VALUES ('G','db_g',2,'2024-01-05 08:00:00');
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime) VALUES ('D','db_d',1,'2024-01-06 08:00:00');
-- Test types: A 17 (gamma2), 3 (near_bit), 32 (nothing); C 8 (gamma1), 4 (resistivity), 1 (mwd),
-- 64 (nothing), NULL (nothing); E (offline) 16, never counted.
INSERT INTO well_type_t (well_name, well_type, if_available) VALUES ('A', 17, 0);
INSERT INTO well_type_t (well_name, well_type, if_available) VALUES ('A', 3, 1);
INSERT INTO well_type_t (well_name, well_type, if_available) VALUES ('A', 32, 1);
INSERT INTO well_type_t (well_name, well_type, if_available) VALUES ('C', 8, 1);
INSERT INTO well_type_t (well_name, well_type, if_available) VALUES ('C', 4, 1);
INSERT INTO well_type_t (well_name, well_type, if_available) VALUES ('C', 1, 1);
INSERT INTO well_type_t (well_name, well_type, if_available) VALUES ('C', 64, 1);
INSERT INTO well_type_t (well_name, well_type, if_available) VALUES ('C', NULL, 1);
INSERT INTO well_type_t (well_name, well_type, if_available) VALUES ('E', 16, 1);
-- Batteries: A B1 (twice) and B2; C B3, which has no totals row; D B5 with two totals rows;
-- E (offline) B4.
INSERT INTO analysis_battery_well (wellname, b_code) VALUES ('A', 'B1');
INSERT INTO analysis_battery_well (wellname, b_code) VALUES ('A', 'B1');
INSERT INTO analysis_battery_well (wellname, b_code) VALUES ('A', 'B2');
INSERT INTO analysis_battery_well (wellname, b_code) VALUES ('C', 'B3');
INSERT INTO analysis_battery_well (wellname, b_code) VALUES ('D', 'B5');
INSERT INTO analysis_battery_well (wellname, b_code) VALUES ('E', 'B4');
INSERT INTO analysis_battery (battery_code, use_t) VALUES ('B1', 12.5);
INSERT INTO analysis_battery (battery_code, use_t) VALUES ('B2', 3);
INSERT INTO analysis_battery (battery_code, use_t) VALUES ('B5', 7);
INSERT INTO analysis_battery (battery_code, use_t) VALUES ('B5', 8.25);
INSERT INTO analysis_battery (battery_code, use_t) VALUES ('B4', 1);

-- Runs of two wells for the run lists and the replacement advice. WA belongs to the restricted
-- account VO_acount; WB to C2, though its K2 run carries VO_acount in its own column. The K3 run
-- was removed by a user (a removal mark).
INSERT INTO WellInformation (WELLNameSource, WELLName, stats, CreateTableTime, ClOUDACCOUNT, service_type) VALUES
    ('WA', 'db_wa', 1, '2024-01-01 08:00:00', 'VO_acount', 1),
    ('WB', 'db_wb', 1, '2024-02-01 08:00:00', 'C2', 0);
INSERT INTO analysis_battery_well (wellname, sid, iid, b_code, bt, et, use_t, op_flag, ClOUDACCOUNT, service_type) VALUES
    ('WA', 'S1', 'I1', 'K1', '2024-07-03 08:00:00', '2024-07-04 08:00:00', 10, 0, 'VO_acount', 1),
    ('WB', 'S2', 'I2', 'K1', '2024-07-05 08:00:00', '2024-07-06 08:00:00', 20, 1, 'C2', 0),
    ('WB', 'S2', 'I2', 'K2', '2024-07-01 08:00:00', '', 5, 0, 'VO_acount', 0),
    ('WA', 'S1', 'I1', 'K3', '2024-07-02 08:00:00', '2024-07-02 09:00:00', 1, 2, 'VO_acount', 1),
    ('WA', 'S1', 'I1', 'K4', '2024-07-06 08:00:00', '2024-07-07 08:00:00', 3, 0, 'VO_acount', 1);
-- K1 at exactly 600 hours; K4 first above 600 then, in a later row, below; K2 has no totals yet.
INSERT INTO analysis_battery (battery_sid, battery_code, use_t, remaining_t, b_life) VALUES
    ('', 'K1', 600, 0, '200.00'),
    ('', 'K4', 600.01, 0, '200.00'),
    ('', 'K4', 5, 195, '200.00'),
    ('', 'K3', 700, 0, '200.00');

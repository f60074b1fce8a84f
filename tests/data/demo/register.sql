-- Demo register columns of the wells of main.sql, with a few service records, test types and
-- batteries for the lists and the fleet summary.
UPDATE WellInformation SET stats = 1, CreateTableTime = '2024-03-07 09:05:01', IPADDR = '10.0.0.7',
    Operator = '张工', ClOUDACCOUNT = 'VO_acount', service_type = 1, rt_flag = 1, es_flag = 1, dev_flag = 0,
    tool_status_warning = 0 WHERE ID = 1;
UPDATE WellInformation SET stats = 1, CreateTableTime = '2024-03-09 14:30:00', IPADDR = '1.2.3.4',
    Operator = 'Li', ClOUDACCOUNT = 'cloudA', service_type = 0, rt_flag = 0, es_flag = 0, dev_flag = 1,
    tool_status_warning = 1 WHERE ID = 2;
UPDATE WellInformation SET stats = 0, CreateTableTime = '2024-02-01 08:00:00', IPADDR = NULL,
    Operator = NULL, ClOUDACCOUNT = 'cloudA', service_type = 1, rt_flag = 0, es_flag = 0, dev_flag = 0,
    tool_status_warning = 0 WHERE ID = 3;
INSERT INTO analysis_result_engineerin_service (wellname, create_time, data, ClOUDACCOUNT) VALUES
    ('顺北5-1', '2024-03-07 10:00:00', '{"Wellname":"顺北5-1","Locale":"新疆阿克苏","ServiceType":"近钻头","ClientName":"西北油田","DrillingCrewName":"70128","Welltype":"水平井","OpUser":"张工","WorkState":"钻进","DesignDepth":"7850.5","WellDeviation":"88.2","DesignOrientation":"135","MudType":"聚磺","MudDensity":1.25,"MudViscosity":45,"OutputVolume":30.5,"LoopTime":12.5,"EntryWellDepth":7200,"TotalFootage":356.4,"MaxPressure":95.6,"MaxTemp":162.3}', 'VO_acount'),
    ('顺北5-1', '2024-03-08 06:30:00', '{"Wellname":"顺北5-1","WorkState":"起钻","DrillingTimes":"2","Length_of_horizontal_section":"612.75","Rate":"93.456","TotalFootage":512.8,"MaxTemp":165.05}', 'VO_acount');
INSERT INTO well_type_t (well_name, well_type, if_available) VALUES ('顺北5-1', 17, 1), ('塔河12-3', 4, 1);
-- Battery runs: 顺北5-1's come from its change records and its own data (the collector rebuilds
-- them at start-up); 塔河12-3's BT-02 was entered by a user.
INSERT INTO analysis_battery_well (wellname, sid, iid, b_code, bt, et, use_t, op_flag, ClOUDACCOUNT, service_type, b_life) VALUES
    ('顺北5-1', 'S1024', 'MWD-7', 'BT-01', '2024-07-01 08:00:00', '2024-07-04 08:00:00', 28.75, 0, 'VO_acount', 1, 220),
    ('顺北5-1', 'S1024', 'MWD-7', 'BT-03', '2024-07-04 08:00:00', '', 3.5, 0, 'VO_acount', 1, 220);
INSERT INTO analysis_battery_well (wellname, sid, iid, b_code, bt, et, use_t, op_flag) VALUES
    ('塔河12-3', 'S2048', 'MWD-9', 'BT-02', '2024-05-10 08:00:00', '2024-05-11 20:00:00', 36, 1);
INSERT INTO analysis_battery (battery_sid, battery_code, use_t, remaining_t, b_life) VALUES
    ('', 'BT-03', 3.5, 216.5, '220.00'), ('', 'BT-01', 28.75, 191.25, '220.00'), ('', 'BT-02', 36, 164, '200.00');
INSERT INTO battery_life (b_code, b_life) VALUES ('BT-02', '200');
INSERT INTO battery_base (b_id, b_code, sid, iid) VALUES ('BAT-0001', 'BT-01', 'S1024', 'MWD-7');
INSERT INTO BATTERYRECORD ([6700], [6703], [6704], [6705], [6707], [6711]) VALUES
    ('顺北5-1', '2024-07-01 08:00:00', 'S1024', 'MWD-7', 'BT-01', 'BT-00'),
    ('顺北5-1', '2024-07-04 08:00:00', 'S1024', 'MWD-7', 'BT-03', 'BT-01');

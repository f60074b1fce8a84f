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
INSERT INTO analysis_battery_well (wellname, b_code) VALUES ('顺北5-1', 'BT-01'), ('塔河12-3', 'BT-02');
INSERT INTO analysis_battery (battery_code, use_t) VALUES ('BT-01', 120.5), ('BT-02', 36);

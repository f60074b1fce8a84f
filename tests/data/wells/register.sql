-- The well register: 25 wells named well-01 .. well-25, registered on 2024-01-01 .. 2024-01-25 at
-- 08:00:00 (well-NN on day NN), inserted in a shuffled order so that IDs do not follow the times.
--   stats: 0 for well-03 and well-07, 2 for well-11, else 1 (22 online wells)
--   Operator: well-01 "  op one ", well-02 NULL, well-04 "op four<TAB>", else "op"
--   ClOUDACCOUNT: "VO_acount" for well-05, -10, -15, -20, -25; "vo_acount" for well-06;
--                 "VO_acount " for well-08; else "cloudA"
--   service_type 1 for odd days; rt_flag 1 for days divisible by 3; es_flag 1 for days 1..5;
--   dev_flag 1 for days 20..25; tool_status_warning 1 for well-02 and well-04
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-01','db_well_01',1,'2024-01-01 08:00:00','10.0.0.1','  op one ','cloudA',1,0,1,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-08','db_well_08',1,'2024-01-08 08:00:00','10.0.0.8','op','VO_acount ',0,0,0,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-15','db_well_15',1,'2024-01-15 08:00:00','10.0.0.15','op','VO_acount',1,1,0,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-22','db_well_22',1,'2024-01-22 08:00:00','10.0.0.22','op','cloudA',0,0,0,1,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-04','db_well_04',1,'2024-01-04 08:00:00','10.0.0.4','op four	','cloudA',0,0,1,0,1);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-11','db_well_11',2,'2024-01-11 08:00:00','10.0.0.11','op','cloudA',1,0,0,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-18','db_well_18',1,'2024-01-18 08:00:00','10.0.0.18','op','cloudA',0,1,0,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-25','db_well_25',1,'2024-01-25 08:00:00','10.0.0.25','op','VO_acount',1,0,0,1,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-07','db_well_07',0,'2024-01-07 08:00:00','10.0.0.7','op','cloudA',1,0,0,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-14','db_well_14',1,'2024-01-14 08:00:00','10.0.0.14','op','cloudA',0,0,0,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-21','db_well_21',1,'2024-01-21 08:00:00','10.0.0.21','op','cloudA',1,1,0,1,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-03','db_well_03',0,'2024-01-03 08:00:00','10.0.0.3','op','cloudA',1,1,1,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-10','db_well_10',1,'2024-01-10 08:00:00','10.0.0.10','op','VO_acount',0,0,0,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-17','db_well_17',1,'2024-01-17 08:00:00','10.0.0.17','op','cloudA',1,0,0,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-24','db_well_24',1,'2024-01-24 08:00:00','10.0.0.24','op','cloudA',0,1,0,1,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-06','db_well_06',1,'2024-01-06 08:00:00','10.0.0.6','op','vo_acount',0,1,0,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-13','db_well_13',1,'2024-01-13 08:00:00','10.0.0.13','op','cloudA',1,0,0,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-20','db_well_20',1,'2024-01-20 08:00:00','10.0.0.20','op','VO_acount',0,0,0,1,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-02','db_well_02',1,'2024-01-02 08:00:00','10.0.0.2',NULL,'cloudA',0,0,1,0,1);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-09','db_well_09',1,'2024-01-09 08:00:00','10.0.0.9','op','cloudA',1,1,0,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-16','db_well_16',1,'2024-01-16 08:00:00','10.0.0.16','op','cloudA',0,0,0,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-23','db_well_23',1,'2024-01-23 08:00:00','10.0.0.23','op','cloudA',1,0,0,1,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-05','db_well_05',1,'2024-01-05 08:00:00','10.0.0.5','op','VO_acount',1,0,1,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-12','db_well_12',1,'2024-01-12 08:00:00','10.0.0.12','op','cloudA',0,1,0,0,0);
INSERT INTO WellInformation (WELLNameSource,WELLName,stats,CreateTableTime,IPADDR,Operator,ClOUDACCOUNT,service_type,rt_flag,es_flag,dev_flag,tool_status_warning) VALUES ('well-19','db_well_19',1,'2024-01-19 08:00:00','10.0.0.19','op','cloudA',1,0,0,0,0);
-- Engineering-service records:
--   well-25: one record without personnel, one with (key in other letter case): served
--   well-24: a record that is not JSON: not served
--   well-23: OpUser null, and an array document: not served
--   well-22: OpUser a number, then a record with personnel whose other members do not fit: served
INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES ('well-25', '{"OpUser":""}');
INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES ('well-25', '{"opuser":"Zhang San"}');
INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES ('well-24', 'not json');
INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES ('well-23', '{"OpUser":null}');
INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES ('well-23', '[{"OpUser":"x"}]');
INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES ('well-22', '{"OpUser":7}');
INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES ('well-22', '{"Servicer":5,"OpUser":"Li"}');

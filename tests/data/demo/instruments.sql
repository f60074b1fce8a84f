-- Instrument authorizations and their mirrored rows, with places of use for most of them.
INSERT INTO AUTHINFO ([6500], [6501], [6502], [6503], [6504], [6505], [6506], [6507], [6508], [6509], [6510], [6511], [6512]) VALUES
  ('NB2301', 'NB-0001', '2024-01-15 10:00:00', '2025-01-15 10:00:00', 86, '中国', '114.30', '30.59', 1, '0', 'authadmin', '张工', '首次授权'),
  ('NB2301', 'NB-0002', '2024-02-20 09:30:00', '2025-02-20 09:30:00', 86, '中国', '0', '0', 2, '3', 'authadmin', '李工', '续期'),
  ('RS2210', 'RS-0107', '2024-03-07 09:05:01', '2025-03-08 09:05:01', 971, 'UAE', '54.37', '24.45', 1, '1', 'admin', 'Omar', 'export');
INSERT INTO analysis_result_authorize (ID, series, instrument_id, auth_date, expire_date, longitude, latitude, auth_mark, authorizer, report_longitude, report_latitude, wellname, x, y) VALUES
  (1, 'NB2301', 'NB-0001', '2024-01-15 10:00:00', '2025-01-15 10:00:00', '114.30', '30.59', 0, 'authadmin', '114.3052', '30.5928', '演示井1', '3385621.4', '512345.25'),
  (2, 'NB2301', 'NB-0002', '2024-02-20 09:30:00', '2025-02-20 09:30:00', '0', '0', 3, 'authadmin', '108.9402', '34.3416', '演示井2', '3801234.5', '421987.75'),
  (3, 'RS2210', 'RS-0107', '2024-03-07 09:05:01', '2025-03-08 09:05:01', '54.37', '24.45', 1, 'admin', NULL, NULL, NULL, NULL, NULL);
-- Life-cycle records of two instruments and the maintenance results of their runs.
INSERT INTO life_cycle_manager (sid, iid, repair_cnt, repair_level, repair_context, [time], [user]) VALUES
  ('NB2301', 'NB-0001', 1, 2, '更换探管密封圈', '2024-02-01 10:00:00', '张工'),
  ('NB2301', 'NB-0001', 2, 1, '电路板返厂检修', '2024-04-12 15:20:00', '李工'),
  ('RS2210', 'RS-0107', 1, 3, 'antenna replaced', '2024-03-20 08:45:00', 'Omar');
INSERT INTO life_cycle_manager_ex (sid, iid, note, [time], op_user) VALUES
  ('NB2301', 'NB-0001', '下井前已校验', '2024-02-02 09:00:00', '张工'),
  ('RS2210', 'RS-0107', 'calibrated before shipping', '2024-03-21 11:30:00', 'Omar');
INSERT INTO life_cycle_manager_device (sid, iid, ver, op_user, op_time, if_warning) VALUES
  ('NB2301', 'NB-0001', 'V2.3.1', '张工', '2024-02-01 10:05:00', 1),
  ('RS2210', 'RS-0107', 'V1.8.0', 'Omar', '2024-03-20 09:00:00', 0);
INSERT INTO analysis_result_mss (wellname, series, instrument_id, saveTime, ver, lastVer, workTime, totalWorkTime, state, repairCnt, total_footage, if_available, service_type, ClOUDACCOUNT) VALUES
  ('顺北5-1', 'NB2301', 'NB-0001', '2024-01-20 08:00:00', 'V2.3.0', 'V2.3.1', '620', '620', '离线', '1', 812.45, 0, 1, 'VO_acount'),
  ('塔河12-3', 'NB2301', 'NB-0001', '2024-03-15 18:00:00', 'V2.3.1', 'V2.3.1', '1104', '1724', '在线', '2', 1534.5, 0, 0, 'cloudA'),
  ('Demo-7', 'RS2210', 'RS-0107', '2024-03-25 12:00:00', 'V1.8.0', 'V1.9.0', '230', '230', '在线', '1', 402.3, 0, 1, 'VO_acount');

-- Demo failure statistics and the series-merge settings of the demo administrator.
INSERT INTO mtbf_analysis_result (series_num, fault_cnt, total_worktime, mf, if_available) VALUES
    ('AG-100', 2, 700, 350, 0),
    ('AG-110', 1, 400, 400, 0),
    ('NB-200', 0, 320, 320, 0),
    ('RS-300', 4, 1000, 250, 0),
    ('RS-310', 3, 600, 200, 1);
INSERT INTO fault_rate_analysis_result (series_num, fault_cnt, depth, fault_rate) VALUES
    ('AG-100', 3, '12345.6', 2.43),
    ('AG-110', 1, '5000', 2),
    ('NB-200', 7, '35000', 2),
    ('RS-300', 1, '250000', 0.04);
INSERT INTO user_ms_setting ([user], old_series_num, new_series_num) VALUES ('admin', 'AG-100,AG-110', 'AG-1XX');
INSERT INTO user_fr_setting ([user], old_series_num, new_series_num) VALUES ('admin', 'AG-100,AG-110', 'AG-1XX');
-- Demo temperature intervals of the instruments and the working hours of the evaluated wells.
INSERT INTO temp_analysis_result (wellname, series_num, instrument_id, temp_section, work_time, bt, seconds, if_available, ClOUDACCOUNT) VALUES
    ('顺北5-1', 'S1024', 'MWD-7', '60~90', '5小时12分钟30秒', '2024-07-01 08:00:00', 18750, 0, 'VO_acount'),
    ('顺北5-1', 'S1024', 'MWD-7', '90~120', '20小时5分钟', '2024-07-01 13:12:30', 72300, 0, 'VO_acount'),
    ('顺北5-1', 'S1024', 'MWD-7', '120~150', '3小时20分钟5秒', '2024-07-02 09:17:30', 12005, 0, 'VO_acount'),
    ('顺北5-1', 'NB-200', 'NB-3', '90~120', '18小时', '2024-07-01 09:00:00', 64800, 0, 'VO_acount'),
    ('塔河12-3', 'AG-100', 'AG-11', '30~60', '45分钟', '2024-03-09 15:00:00', 2700, 0, 'cloudA'),
    ('塔河12-3', 'AG-100', 'AG-11', '60~90', '2小时', '2024-03-09 15:45:00', 7200, 1, 'cloudA');
INSERT INTO analysis_result_mh (wellname, wellCreateTime, welloper, state, wellBeginTime, wellEndTime, wellWorkTime, if_available, service_type, ClOUDACCOUNT) VALUES
    ('顺北5-1', '2024-03-07 09:05:01', '张工', '施工中', '2024-03-07 08:00:00', '2024-03-08 11:20:00', '1天3小时', 0, 1, 'VO_acount'),
    ('塔河12-3', '2024-03-09 14:30:00', 'Li', '完井', '2024-03-09 15:00:00', '2024-03-09 18:40:00', '3小时', 0, 0, 'cloudA'),
    ('Demo-7', '2024-02-01 08:00:00', '', '未开始', '', '', '', 0, 1, 'cloudA');
-- Maintenance state of recent runs: a run past 1000 hours (warning 1, overdue at 3 repairs under
-- 6000 total hours), an outdated firmware (warning 2, listed in the firmware table).
INSERT INTO analysis_result_mss (wellname, series, instrument_id, saveTime, ver, lastVer, workTime, totalWorkTime, state, repairCnt, total_footage, if_available, service_type, ClOUDACCOUNT) VALUES
    ('顺北5-1', 'GM2402', 'GM-0012', '2026-12-15 08:00:00', 'V3.1.0', 'V3.1.0', '1210', '6400', '在线', '3', 920.5, 0, 1, 'VO_acount'),
    ('塔河12-3', 'PL2305', 'PL-0031', '2026-12-14 10:30:00', 'V1.4.0', 'V1.5.0', '310', '1480', '离线', '0', 210.0, 0, 0, 'cloudA');
-- Maintenance warnings the analysis job wrote.
INSERT INTO analysis_result_warning (wellname, series, instrument_id, grade, type, warning_time, special, is_invalid, dev_name, default_warning_time, ver, lst_ver) VALUES
    ('顺北5-1', 'GM2402', 'GM-0012', 3, 1, 1210, '高温井', 0, '伽马', 1000, 'V3.1.0', 'V3.1.0'),
    ('塔河12-3', 'PL2305', 'PL-0031', 2, 1, 310, '', 0, '脉冲器', 300, 'V1.4.0', 'V1.5.0');

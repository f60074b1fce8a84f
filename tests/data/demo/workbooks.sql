-- Test types of the demo wells as the analysis job lists them, and instrument working times.
INSERT INTO well_type_t (well_name, well_type, if_available, well_create_time, ClOUDACCOUNT) VALUES
    ('顺北5-1', 5, 0, '2024-03-07 09:05:01', 'VO_acount'),
    ('塔河12-3', 66, 0, '2024-03-09 14:30:00', 'cloudA'),
    ('Demo-7', 127, 0, '2024-02-01 08:00:00', 'cloudA');
INSERT INTO mt_analysis_result (series_num, instrument_id, work_time, repair_cnt, save_time, total_worktime,
    if_available) VALUES
    ('XS-100', 'XS-100-07', '812.5', '1', '2024-03-10 08:00:00', '2150', 0),
    ('XS-100', 'XS-100-12', '96', '0', '2024-03-10 08:00:00', '430', 0),
    ('NB-200', 'NB-200-03', '1204', '3', '2024-03-08 18:20:00', '5120', 0),
    ('GR-300', 'GR-300-01', '15', '0', '2023-11-02 10:00:00', '15', 1);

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

-- Remote settings served to every game: the advertisement switches and counters, with the
-- game's own defaults. A value is JSON text (true, 3).
CREATE TABLE remote_settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
INSERT INTO remote_settings (key, value) VALUES
    ('AdsLive', 'true'),
    ('Ads_At_LevelWin', 'true'),
    ('Ads_At_LevelFail', 'true'),
    ('Ad_LevelWin_Counter', '1'),
    ('Ad_LevelFail_Counter', '1'),
    ('Ad_StartLevel', '3');

-- The online profile: currencies, boost stock, unlocked level and chest status as text
-- under the game's keys, and the best result of every level.
CREATE TABLE profile_values (
    account_id BIGINT NOT NULL REFERENCES accounts (id),
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (account_id, key)
);

CREATE TABLE level_results (
    account_id BIGINT NOT NULL REFERENCES accounts (id),
    level INT NOT NULL,
    stars INT NOT NULL,
    score BIGINT NOT NULL,
    PRIMARY KEY (account_id, level)
);
CREATE INDEX level_results_by_level ON level_results (level, score DESC);

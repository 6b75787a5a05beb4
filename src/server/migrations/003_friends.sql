-- Friend requests waiting for an answer, and friendships (one row per direction).
CREATE TABLE friend_requests (
    from_id BIGINT NOT NULL REFERENCES accounts (id),
    to_id BIGINT NOT NULL REFERENCES accounts (id),
    created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
    PRIMARY KEY (from_id, to_id)
);
CREATE INDEX friend_requests_by_receiver ON friend_requests (to_id);

CREATE TABLE friends (
    account_id BIGINT NOT NULL REFERENCES accounts (id),
    friend_id BIGINT NOT NULL REFERENCES accounts (id),
    PRIMARY KEY (account_id, friend_id)
);

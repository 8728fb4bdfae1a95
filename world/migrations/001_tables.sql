-- The world table's store and its queue. Applied once, in one transaction,
-- by the owner role (kavelmir-world migrate).

-- The two roles the programs connect with: the service takes players and
-- submissions and reads the boards; a worker reads the queue and writes
-- what it verified. Neither can change the schema. Whoever runs the
-- service gives them LOGIN and a password (or another way in); none is
-- set here.
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kavelmir_world_service') THEN
        CREATE ROLE kavelmir_world_service;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kavelmir_world_worker') THEN
        CREATE ROLE kavelmir_world_worker;
    END IF;
END
$$;

-- A player: the claimed name, unique without regard to case, and a digest
-- of the secret that proves it (the secret itself is never stored).
CREATE TABLE players (
    id bigserial PRIMARY KEY,
    name text NOT NULL CHECK (name ~ '^[ -~]{1,30}$' AND name !~ '^ ' AND name !~ ' $'),
    secret_digest bytea NOT NULL UNIQUE,
    claimed timestamptz NOT NULL DEFAULT now()
);
CREATE UNIQUE INDEX players_name_key ON players (lower(name));

-- The world daily: one seed per edition and UTC day, drawn the first time
-- the day is asked for.
CREATE TABLE days (
    edition text NOT NULL CHECK (edition IN ('kavelmir', 'gravolta')),
    day date NOT NULL,
    seed text NOT NULL,
    drawn timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (edition, day)
);
CREATE INDEX days_seed ON days (edition, seed);

-- A submitted recording, its place in the queue and what its replay gave.
CREATE TABLE runs (
    id bigserial PRIMARY KEY,
    player_id bigint NOT NULL REFERENCES players,
    edition text NOT NULL,
    rules integer NOT NULL,
    recording text NOT NULL,
    recording_digest bytea NOT NULL UNIQUE,
    seed text NOT NULL,
    keys_digest bytea NOT NULL,
    arrived timestamptz NOT NULL DEFAULT now(),
    -- the day whose seed it plays, when it arrived while that day was open
    day date,
    state text NOT NULL DEFAULT 'queued' CHECK (state IN ('queued', 'verified', 'rejected')),
    lease_until timestamptz,
    lease_token text,
    attempts integer NOT NULL DEFAULT 0,
    reason text,
    net_worth integer,
    dead boolean,
    ending text,
    typed_name text,
    first_game boolean,
    counted boolean NOT NULL DEFAULT false,
    verified timestamptz
);
CREATE INDEX runs_queue ON runs (rules, id) WHERE state = 'queued';
CREATE INDEX runs_keys ON runs (edition, day, keys_digest);
CREATE INDEX runs_player ON runs (player_id, edition, day);
CREATE UNIQUE INDEX runs_one_counted ON runs (edition, day, player_id) WHERE counted;
CREATE INDEX runs_board ON runs (edition, day, net_worth DESC, id) WHERE counted;
CREATE INDEX runs_best ON runs (edition, net_worth DESC, id) WHERE counted;

-- Every completion of a job, with the worker that did it: a run appears
-- here once.
CREATE TABLE verifications (
    run_id bigint NOT NULL REFERENCES runs,
    worker text NOT NULL,
    at timestamptz NOT NULL DEFAULT now()
);

-- The workers that are up, by the rules they verify, so that the service
-- can tell a submitter that no worker takes a recording's rules.
CREATE TABLE workers (
    name text PRIMARY KEY,
    rules integer NOT NULL,
    seen timestamptz NOT NULL DEFAULT now()
);

GRANT SELECT, INSERT ON players, days TO kavelmir_world_service;
GRANT SELECT ON workers TO kavelmir_world_service;
GRANT SELECT, INSERT, UPDATE, DELETE ON workers TO kavelmir_world_worker;
GRANT SELECT, INSERT ON runs TO kavelmir_world_service;
GRANT USAGE ON SEQUENCE players_id_seq, runs_id_seq TO kavelmir_world_service;
GRANT SELECT ON days TO kavelmir_world_worker;
GRANT SELECT (id, player_id, edition, rules, recording, seed, keys_digest, arrived, day, state,
              lease_until, lease_token, attempts, counted) ON runs TO kavelmir_world_worker;
GRANT UPDATE (state, lease_until, lease_token, attempts, reason, net_worth, dead, ending, typed_name,
              first_game, counted, verified) ON runs TO kavelmir_world_worker;
GRANT INSERT ON verifications TO kavelmir_world_worker;

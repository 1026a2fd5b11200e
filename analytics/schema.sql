-- Burrowdash progression events. One row per event the game recorded; a delivery that is repeated
-- (the game was killed between the server's answer and removing the batch from its outbox) carries
-- the same event_id, and ReplacingMergeTree keeps one row per event_id within a partition. Reads
-- that must count each event once use FINAL (or GROUP BY event_id); background merges converge on
-- the same answer later. A repeat lands in the same partition because the partition is the day the
-- game recorded the event (sent_at), not the day it arrived.
CREATE TABLE IF NOT EXISTS events
(
    install_id  FixedString(16),   -- random per install (16 hex digits), stored with the preferences
    session_id  String,            -- random per process
    event_id    FixedString(32),   -- random per event, drawn when it entered the outbox
    status      Enum8('Start' = 1, 'Fail' = 2, 'Complete' = 3),
    level       String,            -- "Level 7"
    score       Nullable(Int32),
    build       String,
    platform    String,
    sent_at     DateTime,          -- when the game recorded it (the device's clock)
    received_at DateTime MATERIALIZED now()
)
ENGINE = ReplacingMergeTree()
PARTITION BY toYYYYMMDD(sent_at)
ORDER BY event_id;

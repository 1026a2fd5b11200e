#pragma once

namespace bd {

class SqliteAnalytics;

/// Hands the game's outbox to the page's sender (web/analytics.js), which has no thread and no
/// connection of its own: it takes batches and removes delivered ones through `bd_web_outbox_*`
/// between the browser's frames, on the game's own connection, and is told after each stored
/// event and each change of the player's choice (`Module.analyticsChanged(sharing)`). `outbox`
/// must live as long as the page (the running game keeps it).
void ServeOutboxToPage(SqliteAnalytics& outbox);

}  // namespace bd

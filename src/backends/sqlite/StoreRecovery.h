#pragma once

#include <memory>
#include <string>

#include "platform/analytics/Analytics.h"
#include "platform/storage/Prefs.h"

namespace bd {

/// Opens the preference store at `path` whatever state the file is in, so that the game always
/// starts:
/// - intact: as it is;
/// - damaged (SQLite cannot open it, its integrity check fails, or it is empty while a backup
///   exists): moved aside as "<path>.damaged-YYYYMMDD-HHMMSS" (kept for diagnosis) and replaced
///   by the newest intact backup (SqlitePrefs::Backup), else by a fresh store; one log line and
///   a notice ("Your progress was restored from the backup" / "Your progress could not be
///   restored");
/// - not writable (a nearly full disk, a read-only folder): opened read-only, or else kept in
///   memory, with a notice that progress can't be saved; the file is left untouched.
/// - missing beside a backup, or holding no key while the backup holds some: restored likewise.
/// A backup is restored from only when it is an intact preference store with at least one key.
/// The restore is marked by "<path>.restoring" before anything moves, and the copy is built
/// beside the store and renamed into place: a start killed at any moment of it is finished by the
/// next start, which restores again from the untouched backup.
/// Throws nothing.
std::unique_ptr<Prefs> OpenPrefsRecovering(const std::string& path);

/// The preferences of a game that is not the data directory's writer: what is stored at `path`
/// now, read without writing to it, in memory (GuestPrefs); empty when it cannot be read.
/// Throws nothing.
std::unique_ptr<Prefs> OpenPrefsAsGuest(const std::string& path);

/// The analytics outbox at `path`, likewise: a damaged one is moved aside and started afresh
/// (one log line; events are not the player's progress, so no notice); one that cannot be
/// written keeps this run's events in memory.
std::unique_ptr<Analytics> OpenAnalyticsRecovering(const std::string& path, const std::string& build);

/// Sets up the stores the way the game plays on them: the preferences' backup copied on a
/// thread, and, for the data directory's one writer (`soleWriter`: it holds the lock), every
/// write of the preferences, the save file and the outbox off the frame, on one writer thread
/// in the order they are made. Stores in memory are left as they are.
void UseGameWriters(Prefs& prefs, Analytics& analytics, bool soleWriter);

/// "<path>.damaged-YYYYMMDD-HHMMSS" for now (local time), with "-2", "-3", ... when taken.
std::string DamagedPathFor(const std::string& path);

}  // namespace bd

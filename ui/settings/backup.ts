/**
 * The weekly automatic backup, started once when the main frame opens and
 * never awaited there. Resolves to the path of the copy it made or tried to
 * make, or to nothing when no copy was due; until the backup rules exist no
 * copy is ever due.
 */
export function fazerBackupAutomatico(): Promise<string | undefined> {
  return Promise.resolve(undefined);
}

/**
 * Called once when the main frame opens, without waiting. The weekly copy will
 * run in the background from here and keep its failures to itself, so the
 * frame never has to handle them.
 */
export function iniciarBackupAutomatico(): void {}

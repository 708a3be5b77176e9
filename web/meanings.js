// What the tools' exit statuses mean, and where the page stands in words. The one place these
// texts are written.

export const PAUSES = 4;

export const RUN_MEANINGS = {
  0: 'the run completed',
  1: 'the memory was refused',
  2: 'a file could not be used, or the data describe no sound network',
  3: 'the iteration was not started, broke down or did not converge',
};

export const IMPORT_MEANINGS = {
  0: 'the data file was written; it is in the editor',
  2: 'bad command line, unreadable or malformed case file',
  4: 'the case holds something the program cannot express; nothing was written',
};

// The status line of a state ({phase, note, run}; run: {outcome}; the note
// names the file while it is imported).
export function statusText({phase, note = '', run = null}) {
  switch (phase) {
  case 'loading':
    return 'Loading the program…';
  case 'failed':
    return `The program could not be loaded: ${note}`;
  case 'importing':
    return `Importing ${note}…`;
  case 'running':
    return 'Running…';
  case 'paused':
    return `Waiting at pause ${run.outcome.pauses} of ${PAUSES} for an answer.`;
  case 'ended': {
    const {outcome} = run;
    if (outcome.trap !== null)
      return `The program stopped on a fault: ${outcome.trap.message}`;
    // A pause that did not resume: an answer other than "go" ended the run there.
    if (outcome.pauses > outcome.resumed)
      return `Stopped at pause ${outcome.pauses} (exit status ${outcome.status}).`;
    const meaning = RUN_MEANINGS[outcome.status];
    return `Ended with exit status ${outcome.status}${meaning ? ': ' + meaning : ''}.`;
  }
  default:
    return note ? `${note} Ready to run.` : 'Ready to run.';
  }
}

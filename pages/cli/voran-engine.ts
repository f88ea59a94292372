// Headless VORAN Engine command line: eval, normalize, new, run.
console.error('uso: voran-engine eval|normalize|new|run …');
process.exit(2);
export {};

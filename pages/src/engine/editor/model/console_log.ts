// The error console: at most 100 problem lines, never the same line twice in a row.

export const CONSOLE_MAX = 100;

export class ConsoleLog {
  readonly lines: string[] = [];

  add(line: string): void {
    if (this.lines[this.lines.length - 1] === line) return;
    this.lines.push(line);
    if (this.lines.length > CONSOLE_MAX) this.lines.splice(0, this.lines.length - CONSOLE_MAX);
  }

  clear(): void {
    this.lines.length = 0;
  }
}

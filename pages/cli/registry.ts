// The subcommands of the command line. Each lives in its own file under commands/ and registers
// itself here when imported (commands/index.ts lists the imports).

export interface CommandIO {
  /** Writes to standard output (a trailing newline is not added). */
  out(text: string): void;
  /** Writes to standard error. */
  err(text: string): void;
  /** Reads standard input to the end. */
  stdin(): Promise<string>;
}

export interface Command {
  name: string;
  /** One usage line, shown by `voran-engine` without arguments. */
  usage: string;
  /** Runs with the arguments after the command name; resolves to the exit status. */
  run(args: string[], io: CommandIO): Promise<number> | number;
}

const commands = new Map<string, Command>();

export function registerCommand(cmd: Command): void {
  commands.set(cmd.name, cmd);
}

export function findCommand(name: string): Command | undefined {
  return commands.get(name);
}

export function allCommands(): Command[] {
  return [...commands.values()];
}

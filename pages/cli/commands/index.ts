// Every subcommand, one import each (a new command adds its own line).
import './eval';
import './normalize';
import './new';
import './run';
import './catalogue';
import './export';

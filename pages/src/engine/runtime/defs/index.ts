// Every condition and action module of the runtime registers itself on import.
import './input';
import './variables';
import './objects';
import './picking';
import './collision';
import './flow';
import './layers';
import './data';

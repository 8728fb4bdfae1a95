// The start page: sets the site up for offline play, as the editions do.
import { keepForOffline } from './offline.js';

keepForOffline();

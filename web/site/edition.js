// The page of an edition: the program named by the page, the player's own
// table; nothing is taken from the page's address.
import { startGame } from './game.js';

startGame({ program: document.body.dataset.program, database: 'kavelmir' });

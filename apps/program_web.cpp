// Both editions in a web page: one program, the edition chosen by the page.

#include "apps/web_program.hpp"

int main() { return kavelmir::runWebProgram(); }

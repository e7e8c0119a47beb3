// Prints the key bytes of a stream-mode tour through the whole issue:
//   tour_keys | linkpaper /0 > tour.ans
#include <iostream>

#include "tests/tour.h"

int main() { std::cout << tour_keys(); }

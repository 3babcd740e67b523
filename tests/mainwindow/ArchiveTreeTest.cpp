#include "tests/mainwindow/TreeFixture.h"

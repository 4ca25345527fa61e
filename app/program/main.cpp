// Voxtrel.exe [call | record | COMMAND LINE]: the recorder.
#include "app/program/program.h"

int main(int argc, char** argv) {
    return program::run(nullptr, program::command_line_of(argc, argv));
}

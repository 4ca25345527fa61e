// Voxtrel.exe [call | record | COMMAND LINE]: the recorder.
#include "app/program/program.h"
#include "foundation/application.h"

int main(int argc, char** argv) {
    return program::run(nullptr, command_line_of(argc, argv));
}

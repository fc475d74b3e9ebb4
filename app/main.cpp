/*
 * Starts the program in a window, handing the platform to one converter run.
 */
#include "converter/main_procedure.h"
#include "platform/window/window_platform.h"

int main(int argc, char** argv) {
  return tornavex::RunWindowProgram(argc, argv, [](tornavex::Platform& platform) {
    tornavex::Program program(platform);
    tornavex::RunMainProcedure(program);
  });
}

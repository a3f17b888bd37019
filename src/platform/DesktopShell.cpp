/*
 * Holds the shell in use in one global pointer: null means the system shell, and SetDesktopShell
 * hands back that shell rather than null.
 */
#include "platform/DesktopShell.h"

namespace platform {
namespace {

DesktopShell* g_shell = nullptr;

}  // namespace

DesktopShell& Shell() { return g_shell ? *g_shell : SystemShell(); }

DesktopShell* SetDesktopShell(DesktopShell* shell) {
  DesktopShell* previous = g_shell ? g_shell : &SystemShell();
  g_shell = shell;
  return previous;
}

}  // namespace platform

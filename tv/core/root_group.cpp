/*
 * Keeps the one root group, its driver and the modal depth for the whole process; BecomeRoot
 * replaces the root, and ExecView brackets each modal run with ModalEntered and ModalLeft.
 */
#include "tv/core/root_group.h"

namespace {

TRootGroup* g_root = nullptr;
TDriver* g_driver = nullptr;
int g_modalDepth = 0;

}  // namespace

TRootGroup::~TRootGroup() {
  ResignRoot();
}

void TRootGroup::ResignRoot() {
  // A root already replaced by another must not clear its successor's entries.
  if (g_root != this) return;
  g_root = nullptr;
  g_driver = nullptr;
}

void TRootGroup::BecomeRoot(TDriver* driver) {
  g_root = this;
  g_driver = driver;
}

TRootGroup* TRootGroup::Root() {
  return g_root;
}

TScreenBuffer& TRootGroup::Screen() {
  static TScreenBuffer screen;
  return screen;
}

TDriver* TRootGroup::Driver() {
  return g_driver;
}

int TRootGroup::ModalDepth() {
  return g_modalDepth;
}
void TRootGroup::ModalEntered() {
  ++g_modalDepth;
}
void TRootGroup::ModalLeft() {
  if (g_modalDepth > 0) --g_modalDepth;
}

// QvBrowse: the image browser.
#include "browser/app/startup.h"

int main(int argc, char** argv) {
  return qv::RunBrowser(argc, argv);
}

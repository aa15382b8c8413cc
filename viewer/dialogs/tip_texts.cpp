// The tips of the day, in the order they are shown.
#include "viewer/dialogs/tip_of_day.h"

namespace qv {

// Tip n of the counter is entry n - 1 of this list; ShowTip reads it with QStringList::value,
// which gives an empty string for an index outside the list, so a counter of 0 or one beyond the
// end shows a blank tip rather than failing.
const QStringList& TipTexts() {
  // Built on the first call as a function-local static, whose first initialisation the language
  // makes thread-safe; every later call returns the same list. There are 27 entries, one for each
  // counter value in 1 .. kTipCount, and the marker comments 1, 6, 11, 16, 21 and 26 give the
  // counter number of the entry just below them. Adding or removing an entry means changing
  // kTipCount to match: with fewer entries the highest counters show blank text, and with more the
  // extra entries are never reached, because Load and Advance keep the counter at or under
  // kTipCount. The last entry tells the user the list is over, and after it Advance wraps back to
  // tip 1, so order here is the order users see across successive starts.
  static const QStringList tips = {
      // 1
      QStringLiteral(
          "Welcome to QvViewer! News about QvViewer and QvBrowser is on the QvViewer home "
          "page: choose Help > QvViewer Home Page... to visit it."),
      QStringLiteral(
          "QvViewer comes with QvBrowser, a browser that shows the pictures of a folder as "
          "thumbnails. Start it with File > QvBrowser..."),
      QStringLiteral(
          "You can make a button out of any picture: open it and choose Image > Effects > "
          "Buttonize... to give it raised, bevelled edges."),
      QStringLiteral(
          "QvBrowser prints a catalogue of thumbnails: open its slide show on a folder and "
          "press Print Thumbnails."),
      QStringLiteral("In QvBrowser, View > Fit to Window shows every picture in the preview at the "
                     "largest size that fits."),
      // 6
      QStringLiteral("QvViewer takes screen shots with Image > Capture Screen... Choose what is "
                     "captured and how the capture starts in File > Preferences..., on the Screen "
                     "Capture page."),
      QStringLiteral("Press F9 to switch between QvViewer and QvBrowser: F9 in QvViewer starts "
                     "QvBrowser, and F9 in QvBrowser opens the current picture in QvViewer."),
      QStringLiteral(
          "QvBrowser plays the pictures of a folder as a slide show: choose View > Slide "
          "Show..."),
      QStringLiteral("To change the number of colours of a picture, choose Image > Colors > Change "
                     "Color Depth... You can pick a fixed or an optimised palette and dithering."),
      QStringLiteral(
          "Image > Resize... changes the size of a picture with a choice of resampling "
          "filters; Image > Canvas Size... changes the drawing area without stretching the "
          "picture."),
      // 11
      QStringLiteral("QvViewer comes with qvtool, a command-line companion that converts, resizes, "
                     "rotates and filters many pictures at once. Run \"qvtool\" without arguments "
                     "to see what it does."),
      QStringLiteral(
          "Capture the screen with a hot key: choose Hot Key on the Screen Capture page of "
          "File > Preferences..., start Image > Capture Screen..., then press the key "
          "(Shift+F10 unless you chose another) whenever you are ready."),
      QStringLiteral(
          "We would like to hear your suggestions: the QvViewer home page (Help > QvViewer "
          "Home Page...) says how to reach us."),
      QStringLiteral("Drag pictures from QvBrowser and drop them on QvViewer to open them."),
      QStringLiteral(
          "Both QvViewer and QvBrowser show a full screen preview of a picture: choose View "
          "> Full Screen Preview... Press Esc or a mouse button to leave it."),
      // 16
      QStringLiteral(
          "QvViewer reads pictures from scanners: choose your scanner with File > Select "
          "Source..., then File > Acquire Image..."),
      QStringLiteral(
          "Keep a picture private: Tools > Encrypt/Decrypt... scrambles it with a password, "
          "and the same command with the same password brings it back."),
      QStringLiteral("Select an area of a picture before you apply a filter, and only that area "
                     "changes."),
      QStringLiteral(
          "QvViewer can undo and redo several changes of each picture. Set how many in File "
          "> Preferences..., on the Imaging page."),
      QStringLiteral(
          "Selection > Expand... and Selection > Contract... grow or shrink the selection by "
          "a number of pixels on each side."),
      // 21
      QStringLiteral(
          "A selection can be kept for later: Selection > Save To Disk... writes it to a file "
          "and Selection > Load From Disk... sets it again, on any picture."),
      QStringLiteral("To take several screen shots in a row, tick Multiple Captures on the Screen "
                     "Capture page of File > Preferences..."),
      QStringLiteral(
          "Changed your mind? File > Revert drops every change and reloads the picture as "
          "it was last saved."),
      QStringLiteral(
          "Hold Alt and drag a picture out of its window to drop a copy of it into another "
          "program."),
      QStringLiteral("Window > Close Windows... lists the open pictures: tick the ones you want to "
                     "close and press OK."),
      // 26
      QStringLiteral("You can read these tips at any time: choose Help > Tip of the Day."),
      QStringLiteral(
          "That was the last tip. If you do not want to see the tips when QvViewer starts, "
          "clear \"Show Tips on Startup\" below."),
  };
  // The reference stays valid for the rest of the program because the list is static, and it never
  // changes after construction, so callers may hold it.
  return tips;
}

}  // namespace qv

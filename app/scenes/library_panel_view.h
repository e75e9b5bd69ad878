#pragma once
// The music library's panel and its top-bar button "LibraryBtn", added to a built console under
// "UI Root": a window "LibraryPanel" over the console with the search line "LibrarySearch", the
// sortable column headers, a page of rows "LibraryRow", the status line and the buttons
// "LibraryLoadLeftBtn", "LibraryLoadRightBtn", "LibraryUpBtn", "LibraryDownBtn" and
// "LibraryCloseBtn". A track goes to a deck as a file picked in the browser does. Opening the panel
// runs `closePanels` first. Main thread, inside the scene builder.
#include <functional>

namespace engine {
class Node;
}

namespace media {
class LibraryPanel;
}

namespace app {

media::LibraryPanel& BuildLibraryPanel(engine::Node& root, std::function<void()> closePanels);

}  // namespace app

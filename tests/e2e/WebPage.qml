import QtWebEngine

// A web view of one address, in a file of its own as the program's pages hold theirs: Qt
// WebEngine loads with the first file that imports it.
WebEngineView {
    required property url address

    url: address
}

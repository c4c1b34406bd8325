// Page functions the SDL library calls from its own JavaScript, pulled in
// through this entry's dependencies (the linker keeps only what is named).
mergeInto(LibraryManager.library, {
  stopline_page_support__deps: ['$autoResumeAudioContext', '$dynCall'],
  stopline_page_support: function () {},
});

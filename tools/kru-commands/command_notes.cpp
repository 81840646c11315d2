/*
 * Holds the reference text for the script commands as one table. Each entry gives a command key,
 * the usage line as a script writes it, and a plain-English description. Four entries (XFADE,
 * DBG_MODE, WATCH, MAINTENANCE) also pass true as a fourth value, and their text says they are
 * kept for old scripts and do nothing. CommandNotes builds the table once and hands out the same
 * read-only vector on every call.
 */
#include "command_notes.h"

// Returns a const reference to a function-local static, so no copy is made per call and the
// reference stays valid until the program exits. Callers that want to reorder or change the
// entries must copy them first.
const std::vector<CommandNote>& CommandNotes() {
  // Built on the first call only, and C++11 runs that initialisation once even when threads reach
  // it together. Some keys keep a trailing space ("BG ", "JMP ", "CALL ") and others have none
  // ("SPR", "END", "CLICK"). The space is part of the string, so any code that compares or prints
  // a key sees it. Aliases such as GRA, CLRB, RETURN and OBJECT get rows of their own whose text
  // only points at another command. Entries without a fourth value leave it to the struct's
  // default.
  static const std::vector<CommandNote> notes = {
      {"BG ", "*BG NAME,TRANSITION",
       "Shows NAME as the background: a picture, a colour written S and three hexadecimal digits (S000 black, "
       "SFFF white), or a compound background #NAME of the _bgset definitions. The standing characters leave "
       "first and the name plate is hidden. TRANSITION (default 1) picks the transition; with 0 the scene "
       "changes at once and the script goes on in the same frame."},
      {"GRA ", "*GRA NAME,TRANSITION", "The same as BG."},
      {"BGKEEP ", "*BGKEEP NAME,TRANSITION", "As BG, but the standing characters stay in front of the new background."},
      {"SPR", "*SPR NAME0,NAME1,...,TRANSITION",
       "Shows standing characters: up to six fields, each name filling the next position from 0 (an empty field "
       "or \"-\" keeps the character already there); a field that starts with a digit is the transition."},
      {"CLRS", "*CLRS TRANSITION", "Removes every standing character."},
      {"CLRB", "*CLRB TRANSITION", "The same as CLRS."},
      {"CV ", "*CV NAME",
       "Plays the voice NAME (NAME.ogg in the voice archives kr_cv.kru, kr_cv2.kru, ...). Skipping passes the "
       "voice by; the page still keeps its name for the backlog and the replay key (R)."},
      {"SE ", "*SE NAME", "Plays the sound effect NAME (NAME.ogg, or a name holding .MP3, in the effect archives kr_se.kru, ...)."},
      {"SELOOP", "*SELOOP NAME,CHANNEL",
       "Plays NAME as a looping sound on loop channel CHANNEL (0 to 7); the name 0 plays nothing there."},
      {"SEOFF", "*SEOFF CHANNEL", "Stops a loop channel; without a channel every loop channel stops and the sound effect fades out."},
      {"XFADE ", "*XFADE", "Kept for old scripts; does nothing.", true},
      {"MUSIC ", "*MUSIC N",
       "Plays music N (entry M01, M02, ... of kr_bgm.kru, or BGM01.OGG, ... of kr_ogm.kru when that archive is "
       "present); MUSIC 0 stops the music and MUSIC -N fades it out, faster for a larger N."},
      {"JMP ", "*JMP SCRIPT or *JMP SCRIPT:LABEL",
       "The main script goes on in another script, from its start or from LABEL. The picture caches are emptied. "
       "A script that cannot be started leaves the line without effect."},
      {"CHAIN ", "*CHAIN SCRIPT:LABEL", "As JMP, keeping the picture caches."},
      {"CALL ", "*CALL SCRIPT:LABEL",
       "Runs another script (or a label of one) and comes back after this line at its END or RETURN; calls "
       "nest ten deep."},
      {"GO ", "*GO LABEL", "Goes on at LABEL of the same script."},
      {"IF ", "*IF CONDITION  or  *IF CONDITION @COMMAND  or  *IF CONDITION !STATEMENT",
       "The next line or { } block runs only when CONDITION holds (see Conditions). A command or statement after "
       "the condition on the same line is that next line."},
      {"ELSE", "*ELSE", "The next line or block runs exactly when the IF before skipped a block."},
      {"END", "*END",
       "Ends the script: a called script returns to its caller; a *CALL2 sub-script ends and the main script "
       "goes on; the main script ending stops the game where it stands (see How a game ends). The compiler "
       "ends every script with one."},
      {"RETURN", "*RETURN", "The same as END."},
      {"STOP", "*STOP", "Ends skipping and the frame's stepping."},
      {"SHAKE ", "*SHAKE MODE,AMPLITUDE,DURATION", "Shakes the screen (amplitude 0 means 10, duration 0 means 80)."},
      {"WIN_OPEN", "*WIN_OPEN MS", "Fades the message window in over MS milliseconds."},
      {"WIN_CLOSE", "*WIN_CLOSE MS", "Fades the message window out over MS milliseconds."},
      {"SLEEP ", "*SLEEP MS", "Waits MS milliseconds (not while skipping)."},
      {"UNTIL", "*UNTIL CV, *UNTIL SE, *UNTIL BGZ or *UNTIL",
       "Waits until the voice, the sound effect or the background zoom has ended; alone, until the voice and "
       "the effect have ended, or the zoom when one runs. Skipping does not wait."},
      {"GAMEINIT", "*GAMEINIT", "Resets the game variables as a new game does."},
      {"LOOP", "*LOOP CONDITION",
       "Runs the { } block that follows again and again while CONDITION holds (without one, until a jump leaves it)."},
      {"BRING ", "*BRING STEP0,STEP1,...",
       "Brings the standing positions nearer, each STEP a quarter of the picture larger (shown once CHAR keeps "
       "them on screen); without steps all go back to their own size."},
      {"TITLE ", "*TITLE TEXT", "The scene title written into the headers of saves."},
      {"SAVECTRL ", "*SAVECTRL LEVEL",
       "Locks the menus: 0 everything open, 1 no saving, 2 no saving or loading, 3 not even the settings."},
      {"MASK", "*MASK NAME", "The rule picture of the transitions 5 to 10; *MASK alone lets it go."},
      {"MAP", "*MAP NAME",
       "Starts the battle mini-game against the opponent NAME of the definition \"mapctrl\"; the script goes on "
       "when the duel is decided, with V100 1 (won) or 2 (lost)."},
      {"DBG_MODE", "*DBG_MODE N", "Kept for old scripts; does nothing.", true},
      {"GAMECLR", "*GAMECLR", "Marks the game cleared (global flag E999), writes the global data and resets the scene."},
      {"EXITGAME", "*EXITGAME", "Writes the global data and asks the player whether to quit."},
      {"LOAD", "*LOAD SLOT", "Loads saved game SLOT; *LOAD 0 opens the load screen."},
      {"CJMP", "*CJMP VARIABLE", "A choice-block head (see Choices): goes to item VARIABLE (counted from 0) of the block that follows; no variable means S6."},
      {"SETNAME", "*SETNAME PROMPT,N",
       "Asks the player for name N (0 to 3, the $0 to $3 names), showing PROMPT (see Name entry)."},
      {"CONFIG", "*CONFIG", "Opens the configuration screen (see The configuration screen)."},
      {"VIEWER ", "*VIEWER PAGE", "Opens the gallery at PAGE."},
      {"OVR ", "*OVR NAME,TRANSITION", "A picture or colour over the whole scene; *OVR OFF removes it."},
      {"WATCH ", "*WATCH ...", "Kept for old scripts; does nothing.", true},
      {"OBJ_SET ", "*OBJ_SET SLOT,NAME,X,Y,LAYER", "Places picture NAME as object SLOT at (X, Y) in layer LAYER."},
      {"OBJ_DEL ", "*OBJ_DEL SLOT", "Removes object SLOT; a negative slot removes them all."},
      {"OBJ_IN ", "*OBJ_IN SLOT,A,B,C,D", "Brings object SLOT in with an animation."},
      {"OBJ_OUT ", "*OBJ_OUT SLOT,A,B,C,D", "Takes object SLOT out with an animation."},
      {"OBJ_MOV ", "*OBJ_MOV SLOT,A,B,C,D", "Moves object SLOT with an animation."},
      {"ANIM ", "*ANIM NAME",
       "Shows an animation over the whole screen by the player's movie type G52: 0, the default, the picture "
       "sequence NAME1.JPG, NAME2.JPG, ... of kr_jpg.kru; 1 nothing; 2 the movie NAME.ogv (or NAME as written when "
       "it has an extension) from the data folder or kr_anim.kru. So a movie plays only when the player chose it "
       "or the script wrote !G52=2, which overrides the player's choice (see Movies and picture sequences)."},
      {"MAINTENANCE", "*MAINTENANCE N", "Kept for old scripts; does nothing.", true},
      {"BREAK", "*BREAK", "Leaves the choice block it stands in."},
      {"MAKE_MASK ", "*MAKE_MASK TYPE", "Makes one of the engine's own wipe masks for the next transition."},
      {"TW_SET", "*TW_SET 0 or 1", "Marks the message window as shown (1) or not (0)."},
      {"WEB ", "*WEB ADDRESS", "Opens ADDRESS with the desktop's own program."},
      {"FACE", "*FACE NAME,TRANSITION",
       "Shows NAME as the face picture beside the text; *FACE alone removes it (see The face picture)."},
      {"VSYNC", "*VSYNC", "Ends the frame's stepping: what follows runs in the next frame."},
      {"OBJ ", "*OBJ K,A,B,C,D,E", "Sets fields of object K's record from variables (three to six operands)."},
      {"SPECIAL", "*SPECIAL N", "Runs the game's own hook N."},
      {"SCROLL ", "*SCROLL NAME,DIRECTION,SPEED", "Pans across a picture larger than the screen and leaves its end as the background: DIRECTION 0 bottom to top, 1 right edge to left, 2 top to bottom, 3 left edge to right; SPEED 0 to 5 moves 1, 2, 4, 8, 16 or 32 pixels a frame. Holding a mouse button ends it at once."},
      {"ROLLMODE ", "*ROLLMODE 1,X,MS,HEIGHT or *ROLLMODE 0",
       "Starts the staff roll, centred on X, a line every MS milliseconds, HEIGHT pixels a line; 0 ends it "
       "(see The staff roll)."},
      {"GRA_ENTRY ", "*GRA_ENTRY NAME", "Marks the gallery picture NAME as seen."},
      {"GAME", "*GAME", "Ends the frame's stepping."},
      {"UPDATE", "*UPDATE TRANSITION", "Runs a transition from the screen as it was to the scene as it is now."},
      {"IN_SPR ", "*IN_SPR POSITION,MS,DX,DY", "Slides the standing character at POSITION in."},
      {"OUT_SPR ", "*OUT_SPR POSITION,MS,DX,DY", "Slides the standing character at POSITION out."},
      {"MOV_SPR", "*MOV_SPR POSITION,MS,DX,DY", "Moves the standing character at POSITION."},
      {"CLICK", "*CLICK", "Waits for a click (as a line \"=\" does)."},
      {"CLS", "*CLS", "Clears the message page."},
      {"POS_SPR ", "*POS_SPR SLOT,A,B,C", "Moves the free character picture SLOT."},
      {"MFADE", "*MFADE MS,RULE",
       "A timed wipe of MS milliseconds through the rule picture RULE, from the screen as last shown to the "
       "scene as it is now (not while skipping; see Rule wipes by name)."},
      {"CHAR", "*CHAR SLOT,NAME,X,Y", "Places picture NAME as free character picture SLOT (0 to 39): X is where its horizontal centre stands, "
       "Y is added to the height at which SPR stands a character (0: on the bottom edge; negative raises it; see "
       "Standing characters)."},
      {"DEL_CHAR", "*DEL_CHAR SLOT", "Removes free character picture SLOT; a negative slot removes them all."},
      {"MEMCLR", "*MEMCLR", "Empties the picture caches."},
      {"MULTI ", "*MULTI NAME", "Plays the effect NAME without stopping the effects already playing."},
      {"CHG_TW ", "*CHG_TW PICTURE,X,Y,TX,TY,TW,TH,NX,NY,CX,CY",
       "A message window of its own: the picture, its position, the text offset and area, the name plate and "
       "click-wait icon positions; shown at once."},
      {"TW_MODE", "*TW_MODE MODE", "The message window: 0 normal, 1 text over the whole screen, 2 the CHG_TW window."},
      {"TRANS_SPR", "*TRANS_SPR POSITION,ALPHA", "The opacity (0 to 255) of the standing character at POSITION."},
      {"ZOOM_SPR", "*ZOOM_SPR POSITION,ZOOM,0", "The zoom of the standing character at POSITION."},
      {"DICT", "*DICT N", "Runs the game's own dictionary hook N."},
      {"SAVE_THMB", "*SAVE_THMB NAME", "The picture the next save shows as its thumbnail; *SAVE_THMB alone takes the screen again."},
      {"LPSEFO", "*LPSEFO MS,CHANNEL", "Fades loop channel CHANNEL out over MS milliseconds."},
      {"BGZOOM", "*BGZOOM ZOOM,MS,X,Y", "Zooms the background about (X, Y) over MS milliseconds (ZOOM 256 is the picture's own size)."},
      {"LPSEFI", "*LPSEFI NAME,MS,CHANNEL", "Fades the looping sound NAME in on CHANNEL over MS milliseconds."},
      {"LPSEXF", "*LPSEXF NAME,MS", "Cross-fades loop channel 0 to NAME over MS milliseconds."},
      {"READFLAG", "*READFLAG SET,FIRST,LAST", "Marks the read-line marks FIRST to LAST as read (SET 1) or unread (SET 0)."},
      {"SEENFLAG", "*SEENFLAG SET,FIRST,LAST", "Marks the gallery pictures FIRST to LAST as seen (SET 1) or unseen (SET 0)."},
      {"SET_SPR", "*SET_SPR X,V,... or *SET_SPR Y,V,... or *SET_SPR A,V,... or *SET_SPR R",
       "The standing positions' x or y, or the target opacities; R restores the record's layout. An empty value "
       "keeps its entry."},
      {"BG_ANIM", "*BG_ANIM NAME,TRANSITION or *BG_ANIM !NAME,TRANSITION", "The background as an animation of numbered JPEG frames (kr_jpg\\NAME1.JPG, NAME2.JPG, ... or with zero-padded numbers), one every 33 ms, looping until the next background; the ! form loops too."},
      {"BGCV", "*BGCV NAME or *BGCV OFF", "Background voices that play under the scene; OFF stops them."},
      {"EXIT_KAISO", "*EXIT_KAISO",
       "In a scene replay: back to the gallery page or the selection tree it was chosen on; otherwise nothing."},
      {"CALL2 ", "*CALL2 SCRIPT:LABEL",
       "Runs a sub-script in the second script slot; the main script waits behind this line until the "
       "sub-script's END. A JMP, CHAIN or CALL inside it ends it first and acts on the main script. Its text "
       "lines are never marked read, so skipping read text stops at them."},
      {"MANPU ", "*MANPU NAME,SLOT", "Starts the effect object NAME (from _object or _manpu) in SLOT (see Effect objects)."},
      {"SELTREE", "*SELTREE, *SELTREE CONTINUE or *SELTREE FULL",
       "Opens the selection tree of the seltree definition (saving stays locked after it until a `*SAVECTRL`); "
       "CONTINUE, at the end of a replayed scene, goes back to the tree, or to the gallery's page when the "
       "gallery replayed it; FULL lights every node (see The selection tree)."},
      {"FLAGSET ", "*FLAGSET BANK,FIRST,LAST,VALUE",
       "Sets a range: bank E or F bits on (VALUE not 0) or off, V or S entries to VALUE (a VALUE of 0 changes "
       "nothing there). E bits are global and written at once."},
      {"FLAGSET2 ", "*FLAGSET2 BANK,FIRST,V1,V2,...", "Sets FIRST, FIRST + 1, ... of a bank (as FLAGSET) to the values given, up to 125."},
      {"FULLOPEN", "*FULLOPEN", "Unlocks everything in the gallery and writes the global data."},
      {"OBJECT", "*OBJECT NAME,SLOT", "The same as MANPU."},
      {"TITLEMODE ", "*TITLEMODE MODE",
       "0 a game starts (variables reset, playing), 1 the title (variables reset, sounds and overlay stopped), "
       "2 the title keeping the variables, 3 the extras (clicks do nothing in it, so no list or click map can be "
       "chosen: an extras menu of your own uses 2)."},
      {"SYNC", "*SYNC MS,KIND,...",
       "An event MS milliseconds after the start of the last CV voice: T,NAME,POSITION,TRANSITION a standing "
       "character, B,NAME,TRANSITION the background, S,NAME an effect, M,NAME,SLOT an effect object in SLOT, F,NAME the face."},
  };
  // The entries come in the order written above, which is not alphabetical: BG is first and SYNC
  // is last.
  return notes;
}

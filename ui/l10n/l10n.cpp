#include "ui/l10n/l10n.h"

#include "ui/l10n/interface_languages.h"
#include "ui/l10n/intl/messages_all.h"
#include "ui/provider/app_scope.h"

#include <algorithm>

S S::load(const QLocale& locale) {
    const QString name = MessagesAll::canonicalizedLocale(localeName(locale));
    // A locale without a catalogue still moves the default locale: its texts are then English.
    MessagesAll::initializeMessages(name);
    MessagesAll::setDefaultLocale(name);
    return S();
}

S S::current() {
    MessagesAll::ensureEnglishFallback();
    return S();
}

S S::of(const QWidget* context) {
    return maybeOf(context).value_or(current());
}

std::optional<S> S::maybeOf(const QWidget* context) {
    if (!AppScope::of(context)) {
        return std::nullopt;
    }
    return current();
}

std::unique_ptr<AppLocalizationDelegate> S::delegate() {
    return std::make_unique<AppLocalizationDelegate>();
}

QString S::localeName(const QLocale& locale) {
    // bcp47Name leaves out a region that is the language's default one (QLocale
    // fills in Germany for a bare German), so "de" stays "de" and "de-CH" keeps its region.
    return locale.bcp47Name();
}

QList<QLocale> AppLocalizationDelegate::supportedLocales() {
    return InterfaceLanguages::locales();
}

bool AppLocalizationDelegate::_isSupported(const QLocale& locale) {
    const QList<QLocale> supported = supportedLocales();
    return std::any_of(supported.cbegin(), supported.cend(),
                       [&locale](const QLocale& each) { return each.language() == locale.language(); });
}

void AppLocalizationDelegate::load(const QLocale& locale) {
    S::load(locale);
}

// The getters. The //: line is the note translators see in Linguist, the //%
// line the English text (and the fallback of every catalogue).

QString S::hintText() const {
    //: Placeholder of the home page's text area while it is empty
    //% "Scanned content is shown here"
    return qtTrId("hintText");
}

QString S::hint_ble_connected() const {
    //: Toast when the pen has connected
    //% "Bluetooth connected"
    return qtTrId("hint_ble_connected");
}

QString S::hint_camera_permission() const {
    //: Not shown on the desktop; kept for the pen's companion apps
    //% "Scanning requires camera permission"
    return qtTrId("hint_camera_permission");
}

QString S::hint_clear_success() const {
    //: Toast after the text area was cleared
    //% "Successfully cleared!"
    return qtTrId("hint_clear_success");
}

QString S::hint_copy_empty() const {
    //: Toast when copy or export finds no text
    //% "Cannot be empty!"
    return qtTrId("hint_copy_empty");
}

QString S::hint_copy_success() const {
    //: Toast after the text was copied to the clipboard
    //% "Copy Successfully!"
    return qtTrId("hint_copy_success");
}

QString S::hint_language_not_support(const QString& name) const {
    //: Not shown on the desktop; %1 is a language name
    //% "%1 language pack not downloaded"
    return qtTrId("hint_language_not_support").arg(name);
}

QString S::hint_please_turn_on_location() const {
    //: Not shown on the desktop; kept for the pen's companion apps
    //% "Please enable Bluetooth and location permissions"
    return qtTrId("hint_please_turn_on_location");
}

QString S::hint_spelling_dictionary_missing(const QString& package) const {
    //: Toast once per scan language without an installed spelling dictionary; %1 is the Debian package that
    //: brings it
    //% "No spelling dictionary for the scan language. Install %1 to have it checked."
    return qtTrId("hint_spelling_dictionary_missing").arg(package);
}

QString S::hint_text_restored(const QString& count) const {
    //: Toast at start when the text of the last session came back; %1 is how many characters
    //% "Restored %1 characters from your last session"
    return qtTrId("hint_text_restored").arg(count);
}

QString S::hint_text_not_saved(const QString& folder) const {
    //: Toast when the folder that keeps the scanned text between sessions cannot be written; %1 is the folder
    //% "Cannot save the text in %1: it is kept only while the program is open. Export it to keep it."
    return qtTrId("hint_text_not_saved").arg(folder);
}

QString S::hint_typing_incomplete(const QString& words) const {
    //: Toast when a scanned line could not be typed whole into the window the user works in; %1 is the
    //: line's first words
    //% "Not fully typed: “%1” stays in the text area."
    return qtTrId("hint_typing_incomplete").arg(words);
}

QString S::hint_typing_unsupported(const QString& words) const {
    //: Toast when a scanned line has characters the desktop's typing method cannot send, so none of it was
    //: typed; %1 is the line's first words
    //% "Not typed: this desktop cannot type some characters of “%1”. The line stays in the text area."
    return qtTrId("hint_typing_unsupported").arg(words);
}

QString S::hint_typing_no_method() const {
    //: Beside the typing switch and as a toast when the desktop gives no way to type into other windows
    //% "This desktop offers no way to type into other windows. Scanned lines stay in the text area."
    return qtTrId("hint_typing_no_method");
}

QString S::hint_typing_refused() const {
    //: Beside the typing switch and as a toast when the user refused the desktop's permission to type
    //% "Permission to type into other windows was refused. Scanned lines stay in the text area; switch "
    //% "it on again to be asked again."
    return qtTrId("hint_typing_refused");
}

QString S::hint_typing_needs_permission() const {
    //: Beside the typing switch on macOS while the accessibility permission is missing
    //% "Allow quillhub under Privacy & Security > Accessibility in the system settings, then switch "
    //% "typing on again. Scanned lines stay in the text area."
    return qtTrId("hint_typing_needs_permission");
}

QString S::hint_write_failed() const {
    //: Toast when an export could not be written
    //% "Write failed, please try again later!"
    return qtTrId("hint_write_failed");
}

QString S::hint_write_success(const QString& path) const {
    //: Toast after an export was written but could not be opened; %1 is the file's path
    //% "Download successful to %1"
    return qtTrId("hint_write_success").arg(path);
}

QString S::text_about() const {
    //: Title of the about page and its row on the settings page
    //% "About"
    return qtTrId("text_about");
}

QString S::text_agree() const {
    //: Button accepting the user agreement (not shown on the desktop)
    //% "Agree"
    return qtTrId("text_agree");
}

QString S::text_agreement_content() const {
    //: Paragraph asking to accept the updated agreements (not shown on the desktop)
    //% "Thank you for using ORBIWand. We have updated our User Agreement and Privacy Policy to explain "
    //% "more clearly how the application works, which information it processes on your computer and how "
    //% "that information is protected. Before you continue, please take a few minutes to read the 《User "
    //% "Agreement》 and the 《Privacy Policy》 carefully, especially the sections on the use of Bluetooth, "
    //% "the storage of scanned text and exported documents, and your rights as a user. By tapping "
    //% "Agree, you confirm that you have read, understood and accepted both documents in their updated "
    //% "form. If you do not agree, tap Disagree; some functions of the application may then not be "
    //% "available to you. Thank you for your trust."
    return qtTrId("text_agreement_content");
}

QString S::text_agreement_privacy() const {
    //: Name of the privacy policy as a link in running text
    //% "《Privacy Policy》"
    return qtTrId("text_agreement_privacy");
}

QString S::text_agreement_title() const {
    //: Title of the agreement dialog (not shown on the desktop)
    //% "User Agreement and Privacy Policy"
    return qtTrId("text_agreement_title");
}

QString S::text_agreement_user() const {
    //: Name of the user agreement as a link in running text
    //% "《User Agreement》"
    return qtTrId("text_agreement_user");
}

QString S::text_ble_connect() const {
    //: Title of the connection page
    //% "Bluetooth connection"
    return qtTrId("text_ble_connect");
}

QString S::text_ble_connect_failed() const {
    //: Connection page when the search found no pen
    //% "Bluetooth connection failed, please try again later"
    return qtTrId("text_ble_connect_failed");
}

QString S::text_ble_disconnect() const {
    //: Not shown on the desktop
    //% "Bluetooth disconnected"
    return qtTrId("text_ble_disconnect");
}

QString S::text_ble_turn_off() const {
    //: Toast when the computer's Bluetooth is off
    //% "Please turn on Bluetooth"
    return qtTrId("text_ble_turn_off");
}

QString S::text_ble_unavailable() const {
    //: Toast when the computer has no usable Bluetooth adapter
    //% "Bluetooth unavailable"
    return qtTrId("text_ble_unavailable");
}

QString S::text_cancel() const {
    //: Button of the speech-speed dialog that closes it unchanged
    //% "cancel"
    return qtTrId("text_cancel");
}

QString S::text_confirm() const {
    //: Button of the speech-speed dialog that applies the speed
    //% "confirm"
    return qtTrId("text_confirm");
}

QString S::text_connect() const {
    //: Home page button that starts a search for the pen
    //% "Connect"
    return qtTrId("text_connect");
}

QString S::text_connected() const {
    //: Home page link state: the pen is connected
    //% "Connected"
    return qtTrId("text_connected");
}

QString S::text_copyright() const {
    //: Copyright line on the about page
    //% "Copyright © 2024 ORBIWand. All rights reserved."
    return qtTrId("text_copyright");
}

QString S::text_disagree() const {
    //: Button declining the user agreement (not shown on the desktop)
    //% "Disagree"
    return qtTrId("text_disagree");
}

QString S::text_disconnect() const {
    //: Home page link state: no pen connected
    //% "Not connected"
    return qtTrId("text_disconnect");
}

QString S::text_interface_language() const {
    //: Title of the interface-language page and its row on the settings page
    //% "Interface language"
    return qtTrId("text_interface_language");
}

QString S::text_line_per_scan() const {
    //: Switch on the settings page: each line the pen sends starts a new line instead of being joined to the
    //: one before
    //% "Each scanned line on its own line"
    return qtTrId("text_line_per_scan");
}

QString S::text_pdf() const {
    //: Export bar button: PDF document
    //% "PDF"
    return qtTrId("text_pdf");
}

QString S::text_reading() const {
    //: Heading of the settings page's section about how the text area shows the text
    //% "Reading"
    return qtTrId("text_reading");
}

QString S::text_reading_text_size() const {
    //: Reading section: the size of the text in the text area, in percent
    //% "Text size"
    return qtTrId("text_reading_text_size");
}

QString S::text_reading_line_spacing() const {
    //: Reading section: the distance between the lines of the text area
    //% "Line spacing"
    return qtTrId("text_reading_line_spacing");
}

QString S::text_reading_letter_spacing() const {
    //: Reading section: the distance between the letters of the text area
    //% "Letter spacing"
    return qtTrId("text_reading_letter_spacing");
}

QString S::text_reading_font() const {
    //: Reading section: the font of the text area
    //% "Font"
    return qtTrId("text_reading_font");
}

QString S::text_reading_font_interface() const {
    //: Reading section, font choice: the font the rest of the program uses
    //% "Interface font"
    return qtTrId("text_reading_font_interface");
}

QString S::text_reading_font_dyslexia() const {
    //: Reading section, font choice: the dyslexia-friendly font shipped with the program
    //% "Dyslexia-friendly (OpenDyslexic)"
    return qtTrId("text_reading_font_dyslexia");
}

QString S::text_reading_tint() const {
    //: Reading section: the colour behind the text of the text area
    //% "Background"
    return qtTrId("text_reading_tint");
}

QString S::text_reading_tint_none() const {
    //: Reading section, background choice: no tint
    //% "White"
    return qtTrId("text_reading_tint_none");
}

QString S::text_reading_tint_cream() const {
    //: Reading section, background choice: a pale cream tint
    //% "Cream"
    return qtTrId("text_reading_tint_cream");
}

QString S::text_reading_tint_blue() const {
    //: Reading section, background choice: a pale blue tint
    //% "Blue"
    return qtTrId("text_reading_tint_blue");
}

QString S::text_reading_tint_green() const {
    //: Reading section, background choice: a pale green tint
    //% "Green"
    return qtTrId("text_reading_tint_green");
}

QString S::text_reading_tint_rose() const {
    //: Reading section, background choice: a pale rose tint
    //% "Rose"
    return qtTrId("text_reading_tint_rose");
}

QString S::text_reading_line() const {
    //: Reading section: switch that dims every line of the text area but the one being read aloud
    //% "Reading line: dim the other lines while reading aloud"
    return qtTrId("text_reading_line");
}

QString S::text_read_voice() const {
    //: Home page label in front of the chosen read voice
    //% "Read voice:"
    return qtTrId("text_read_voice");
}

QString S::text_scan_for_pc() const {
    //: Steps shown on the connection page when no pen was found; one step per line
    //% "1. Turn on the Bluetooth of the scanner.\n2. Turn on the scanner ORBIWand Connect to enter the "
    //% "pairing state.\n3. Turn on the Bluetooth of this computer.\n4. Return to ORBIWand and "
    //% "execute the connection procedure again."
    return qtTrId("text_scan_for_pc");
}

QString S::text_scan_for_phone() const {
    //: Steps for the phone apps (not shown on the desktop); one step per line
    //% "1. Turn on the Bluetooth of the scanner.\n2. Turn on the scanner ORBIWand Connect to enter the "
    //% "pairing state.\n3. Turn on the Bluetooth of the mobile phone.\n4. Enter the mobile phone "
    //% "settings, open the ORBIWand Connect application, and turn on Bluetooth authorization.\n5. "
    //% "Return to ORBIWand Connect and execute the connection procedure again."
    return qtTrId("text_scan_for_phone");
}

QString S::text_scan_language() const {
    //: Home page label in front of the chosen scan language
    //% "Scan language:"
    return qtTrId("text_scan_language");
}

QString S::text_scan_qr_code() const {
    //: Not shown on the desktop
    //% "Align the camera with a barcode"
    return qtTrId("text_scan_qr_code");
}

QString S::text_scan_scanpan() const {
    //: Connection page while the search for the pen runs
    //% "Searching for nearby scanners..."
    return qtTrId("text_scan_scanpan");
}

QString S::text_select_language() const {
    //: Title of the scan-language and read-voice list page
    //% "Select language"
    return qtTrId("text_select_language");
}

QString S::text_settings() const {
    //: Title of the settings page
    //% "Settings"
    return qtTrId("text_settings");
}

QString S::text_speech_speed() const {
    //: Title of the speech-speed dialog
    //% "Speech speed control"
    return qtTrId("text_speech_speed");
}

QString S::text_spell_check() const {
    //: Switch on the settings page that turns the spelling check of the text area on or off
    //% "Check spelling"
    return qtTrId("text_spell_check");
}

QString S::text_spelling_add() const {
    //: Text area context menu over an unknown word: keeps the word in the user's own dictionary
    //% "Add to dictionary"
    return qtTrId("text_spelling_add");
}

QString S::text_spelling_ignore() const {
    //: Text area context menu over an unknown word: no longer marks it until the program ends
    //% "Ignore"
    return qtTrId("text_spelling_ignore");
}

QString S::text_spelling_next() const {
    //: Text area context menu: selects the next word the dictionary does not know (also F7)
    //% "Next unknown word"
    return qtTrId("text_spelling_next");
}

QString S::text_spelling_no_suggestions() const {
    //: Text area context menu over an unknown word the dictionary has no correction for
    //% "No suggestions"
    return qtTrId("text_spelling_no_suggestions");
}

QString S::text_txt() const {
    //: Export bar button: plain-text file
    //% "txt"
    return qtTrId("text_txt");
}

QString S::text_speak_each_line() const {
    //: The home page's switch that reads each scanned line aloud as soon as it arrives; also its
    //: screen-reader name
    //% "Speak each new line"
    return qtTrId("text_speak_each_line");
}

QString S::text_previous_sentence() const {
    //: Button beside the read button: reading goes back to the sentence before; its screen-reader name and
    //: tooltip
    //% "Previous sentence"
    return qtTrId("text_previous_sentence");
}

QString S::text_next_sentence() const {
    //: Button beside the read button: reading goes on with the next sentence; its screen-reader name and
    //: tooltip
    //% "Next sentence"
    return qtTrId("text_next_sentence");
}

QString S::text_keyboard_shortcuts() const {
    //: Title of the window that lists the program's keys
    //% "Keyboard shortcuts"
    return qtTrId("text_keyboard_shortcuts");
}

QString S::text_key_read_pause() const {
    //: Keyboard shortcuts window: what the read key does
    //% "Read aloud or pause"
    return qtTrId("text_key_read_pause");
}

QString S::text_key_stop() const {
    //: Keyboard shortcuts window: the key that stops reading aloud
    //% "Stop reading"
    return qtTrId("text_key_stop");
}

QString S::text_key_larger_text() const {
    //: Keyboard shortcuts window: the key that makes the text area's text larger
    //% "Larger text"
    return qtTrId("text_key_larger_text");
}

QString S::text_key_smaller_text() const {
    //: Keyboard shortcuts window: the key that makes the text area's text smaller
    //% "Smaller text"
    return qtTrId("text_key_smaller_text");
}

QString S::text_key_normal_text() const {
    //: Keyboard shortcuts window: the key that brings the text area's text back to its normal size
    //% "Normal text size"
    return qtTrId("text_key_normal_text");
}

QString S::text_key_back() const {
    //: Keyboard shortcuts window: the key that closes the page on top (Escape)
    //% "Close the page and go back"
    return qtTrId("text_key_back");
}

QString S::text_type_into_windows() const {
    //: The home page's switch that types each scanned line into the window the user works in; also its
    //: tooltip
    //% "Type into other windows"
    return qtTrId("text_type_into_windows");
}

QString S::text_type_after_line() const {
    //: Label of the choice of what is typed after each line
    //% "After each typed line"
    return qtTrId("text_type_after_line");
}

QString S::text_type_after_space() const {
    //: Typed after each line: one space (as the text area does)
    //% "A space"
    return qtTrId("text_type_after_space");
}

QString S::text_type_after_new_line() const {
    //: Typed after each line: the Enter key
    //% "A new line"
    return qtTrId("text_type_after_new_line");
}

QString S::text_type_after_nothing() const {
    //: Typed after each line: nothing
    //% "Nothing"
    return qtTrId("text_type_after_nothing");
}

QString S::text_typing_status() const {
    //: Status band while each scanned line is typed into the window the user works in
    //% "Typing into the active window"
    return qtTrId("text_typing_status");
}

QString S::text_url() const {
    //: The maker's website address on the about page; the same in every language
    //% "https://www.orbiwand.com/"
    return qtTrId("text_url");
}

QString S::text_user_agreement() const {
    //: Link at the bottom of the about page
    //% "User Agreement"
    return qtTrId("text_user_agreement");
}

QString S::text_user_policy() const {
    //: Link at the bottom of the about page
    //% "Privacy Policy"
    return qtTrId("text_user_policy");
}

QString S::text_version(const QString& version) const {
    //: Version line of the about page; %1 is the version, such as 1.0.0
    //% "Version%1"
    return qtTrId("text_version").arg(version);
}

QString S::text_word() const {
    //: Export bar button: document for word processors (RTF)
    //% "Word"
    return qtTrId("text_word");
}

QString S::title_app_name() const {
    //: Product name on the about page
    //% "ORBIWand"
    return qtTrId("title_app_name");
}

QString S::title_scan_qr_code() const {
    //: Not shown on the desktop
    //% "Scan the code"
    return qtTrId("title_scan_qr_code");
}

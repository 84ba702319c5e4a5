<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name></name>
    <message id="hintText">
        <source>Scanned content is shown here</source>
        <extracomment>Placeholder of the home page&apos;s text area while it is empty</extracomment>
        <translation>Le contenu numérisé s&apos;affiche ici</translation>
    </message>
    <message id="hint_ble_connected">
        <source>Bluetooth connected</source>
        <extracomment>Toast when the pen has connected</extracomment>
        <translation>Bluetooth connecté</translation>
    </message>
    <message id="hint_camera_permission">
        <source>Scanning requires camera permission</source>
        <extracomment>Not shown on the desktop; kept for the pen&apos;s companion apps</extracomment>
        <translation>La numérisation nécessite l&apos;autorisation d&apos;accès à la caméra</translation>
    </message>
    <message id="hint_clear_success">
        <source>Successfully cleared!</source>
        <extracomment>Toast after the text area was cleared</extracomment>
        <translation>Effacé avec succès !</translation>
    </message>
    <message id="hint_copy_empty">
        <source>Cannot be empty!</source>
        <extracomment>Toast when copy or export finds no text</extracomment>
        <translation>Ne peut pas être vide !</translation>
    </message>
    <message id="hint_copy_success">
        <source>Copy Successfully!</source>
        <extracomment>Toast after the text was copied to the clipboard</extracomment>
        <translation>Copié avec succès !</translation>
    </message>
    <message id="hint_language_not_support">
        <source>%1 language pack not downloaded</source>
        <extracomment>Not shown on the desktop; %1 is a language name</extracomment>
        <translation>%1 language pack non téléchargé</translation>
    </message>
    <message id="hint_please_turn_on_location">
        <source>Please enable Bluetooth and location permissions</source>
        <extracomment>Not shown on the desktop; kept for the pen&apos;s companion apps</extracomment>
        <translation>Veuillez activer le Bluetooth et l&apos;autorisation de localisation</translation>
    </message>
    <message id="hint_spelling_dictionary_missing">
        <source>No spelling dictionary for the scan language. Install %1 to have it checked.</source>
        <extracomment>Toast once per scan language without an installed spelling dictionary; %1 is the Debian package that brings it</extracomment>
        <translation>Aucun dictionnaire pour la langue de numérisation. Installez %1 pour vérifier l’orthographe.</translation>
    </message>
    <message id="hint_text_restored">
        <source>Restored %1 characters from your last session</source>
        <extracomment>Toast at start when the text of the last session came back; %1 is how many characters</extracomment>
        <translation>%1 caractères de la dernière session restaurés</translation>
    </message>
    <message id="hint_text_not_saved">
        <source>Cannot save the text in %1: it is kept only while the program is open. Export it to keep it.</source>
        <extracomment>Toast when the folder that keeps the scanned text between sessions cannot be written; %1 is the folder</extracomment>
        <translation>Impossible d&apos;enregistrer le texte dans %1 : il n&apos;est conservé que tant que le programme est ouvert. Exportez-le pour le garder.</translation>
    </message>
    <message id="hint_typing_incomplete">
        <source>Not fully typed: “%1” stays in the text area.</source>
        <extracomment>Toast when a scanned line could not be typed whole into the window the user works in; %1 is the line&apos;s first words</extracomment>
        <translation>Pas entièrement tapé : « %1 » reste dans la zone de texte.</translation>
    </message>
    <message id="hint_typing_unsupported">
        <source>Not typed: this desktop cannot type some characters of “%1”. The line stays in the text area.</source>
        <extracomment>Toast when a scanned line has characters the desktop&apos;s typing method cannot send, so none of it was typed; %1 is the line&apos;s first words</extracomment>
        <translation>Non tapé : ce bureau ne peut pas taper certains caractères de « %1 ». La ligne reste dans la zone de texte.</translation>
    </message>
    <message id="hint_typing_no_method">
        <source>This desktop offers no way to type into other windows. Scanned lines stay in the text area.</source>
        <extracomment>Beside the typing switch and as a toast when the desktop gives no way to type into other windows</extracomment>
        <translation>Ce bureau n&apos;offre aucun moyen de taper dans d&apos;autres fenêtres. Les lignes scannées restent dans la zone de texte.</translation>
    </message>
    <message id="hint_typing_refused">
        <source>Permission to type into other windows was refused. Scanned lines stay in the text area; switch it on again to be asked again.</source>
        <extracomment>Beside the typing switch and as a toast when the user refused the desktop&apos;s permission to type</extracomment>
        <translation>L&apos;autorisation de taper dans d&apos;autres fenêtres a été refusée. Les lignes scannées restent dans la zone de texte ; réactivez l&apos;option pour qu&apos;elle vous soit redemandée.</translation>
    </message>
    <message id="hint_typing_needs_permission">
        <source>Allow quillhub under Privacy &amp; Security &gt; Accessibility in the system settings, then switch typing on again. Scanned lines stay in the text area.</source>
        <extracomment>Beside the typing switch on macOS while the accessibility permission is missing</extracomment>
        <translation>Autorisez quillhub dans les réglages système, sous Confidentialité et sécurité &gt; Accessibilité, puis réactivez la saisie. Les lignes scannées restent dans la zone de texte.</translation>
    </message>
    <message id="hint_write_failed">
        <source>Write failed, please try again later!</source>
        <extracomment>Toast when an export could not be written</extracomment>
        <translation>Échec de l&apos;écriture, veuillez réessayer plus tard !</translation>
    </message>
    <message id="hint_write_success">
        <source>Download successful to %1</source>
        <extracomment>Toast after an export was written but could not be opened; %1 is the file&apos;s path</extracomment>
        <translation>Enregistré dans %1</translation>
    </message>
    <message id="text_about">
        <source>About</source>
        <extracomment>Title of the about page and its row on the settings page</extracomment>
        <translation>A propos de</translation>
    </message>
    <message id="text_agree">
        <source>Agree</source>
        <extracomment>Button accepting the user agreement (not shown on the desktop)</extracomment>
        <translation>Accepter</translation>
    </message>
    <message id="text_agreement_content">
        <source>Thank you for using ORBIWand. We have updated our User Agreement and Privacy Policy to explain more clearly how the application works, which information it processes on your computer and how that information is protected. Before you continue, please take a few minutes to read the 《User Agreement》 and the 《Privacy Policy》 carefully, especially the sections on the use of Bluetooth, the storage of scanned text and exported documents, and your rights as a user. By tapping Agree, you confirm that you have read, understood and accepted both documents in their updated form. If you do not agree, tap Disagree; some functions of the application may then not be available to you. Thank you for your trust.</source>
        <extracomment>Paragraph asking to accept the updated agreements (not shown on the desktop)</extracomment>
        <translation>Merci d&apos;utiliser ORBIWand. Nous avons mis à jour notre Accord utilisateur et notre Politique de confidentialité afin d&apos;expliquer plus clairement le fonctionnement de l&apos;application, les informations qu&apos;elle traite sur votre ordinateur et la manière dont ces informations sont protégées. Avant de continuer, veuillez prendre quelques minutes pour lire attentivement l&apos;《Accord utilisateur》 et la 《Politique de confidentialité》, en particulier les sections relatives à l&apos;utilisation du Bluetooth, à l&apos;enregistrement du texte numérisé et des documents exportés, ainsi qu&apos;à vos droits en tant qu&apos;utilisateur. En touchant Accepter, vous confirmez avoir lu, compris et accepté les deux documents dans leur version mise à jour. Si vous n&apos;êtes pas d&apos;accord, touchez Refuser ; certaines fonctions de l&apos;application pourraient alors ne pas être disponibles. Merci de votre confiance.</translation>
    </message>
    <message id="text_agreement_privacy">
        <source>《Privacy Policy》</source>
        <extracomment>Name of the privacy policy as a link in running text</extracomment>
        <translation>《Politique de confidentialité》</translation>
    </message>
    <message id="text_agreement_title">
        <source>User Agreement and Privacy Policy</source>
        <extracomment>Title of the agreement dialog (not shown on the desktop)</extracomment>
        <translation>Accord utilisateur et politique de confidentialité</translation>
    </message>
    <message id="text_agreement_user">
        <source>《User Agreement》</source>
        <extracomment>Name of the user agreement as a link in running text</extracomment>
        <translation>《Accord utilisateur》</translation>
    </message>
    <message id="text_ble_connect">
        <source>Bluetooth connection</source>
        <extracomment>Title of the connection page</extracomment>
        <translation>Connexion Bluetooth</translation>
    </message>
    <message id="text_ble_connect_failed">
        <source>Bluetooth connection failed, please try again later</source>
        <extracomment>Connection page when the search found no pen</extracomment>
        <translation>Échec de la connexion Bluetooth, veuillez réessayer plus tard</translation>
    </message>
    <message id="text_ble_disconnect">
        <source>Bluetooth disconnected</source>
        <extracomment>Not shown on the desktop</extracomment>
        <translation>Bluetooth déconnecté</translation>
    </message>
    <message id="text_ble_turn_off">
        <source>Please turn on Bluetooth</source>
        <extracomment>Toast when the computer&apos;s Bluetooth is off</extracomment>
        <translation>Veuillez activer le Bluetooth</translation>
    </message>
    <message id="text_ble_unavailable">
        <source>Bluetooth unavailable</source>
        <extracomment>Toast when the computer has no usable Bluetooth adapter</extracomment>
        <translation>Bluetooth indisponible</translation>
    </message>
    <message id="text_cancel">
        <source>cancel</source>
        <extracomment>Button of the speech-speed dialog that closes it unchanged</extracomment>
        <translation>Annuler</translation>
    </message>
    <message id="text_confirm">
        <source>confirm</source>
        <extracomment>Button of the speech-speed dialog that applies the speed</extracomment>
        <translation>confirmation</translation>
    </message>
    <message id="text_connect">
        <source>Connect</source>
        <extracomment>Home page button that starts a search for the pen</extracomment>
        <translation>Connecter</translation>
    </message>
    <message id="text_connected">
        <source>Connected</source>
        <extracomment>Home page link state: the pen is connected</extracomment>
        <translation>Connecté</translation>
    </message>
    <message id="text_copyright">
        <source>Copyright © 2024 ORBIWand. All rights reserved.</source>
        <extracomment>Copyright line on the about page</extracomment>
        <translation>Copyright © 2024 ORBIWand. All rights reserved.</translation>
    </message>
    <message id="text_disagree">
        <source>Disagree</source>
        <extracomment>Button declining the user agreement (not shown on the desktop)</extracomment>
        <translation>Refuser</translation>
    </message>
    <message id="text_disconnect">
        <source>Not connected</source>
        <extracomment>Home page link state: no pen connected</extracomment>
        <translation>Pas connecté</translation>
    </message>
    <message id="text_interface_language">
        <source>Interface language</source>
        <extracomment>Title of the interface-language page and its row on the settings page</extracomment>
        <translation>Langue de l&apos;interface</translation>
    </message>
    <message id="text_key_back">
        <source>Close the page and go back</source>
        <extracomment>Keyboard shortcuts window: the key that closes the page on top (Escape)</extracomment>
        <translation>Fermer la page et revenir</translation>
    </message>
    <message id="text_key_larger_text">
        <source>Larger text</source>
        <extracomment>Keyboard shortcuts window: the key that makes the text area&apos;s text larger</extracomment>
        <translation>Texte plus grand</translation>
    </message>
    <message id="text_key_normal_text">
        <source>Normal text size</source>
        <extracomment>Keyboard shortcuts window: the key that brings the text area&apos;s text back to its normal size</extracomment>
        <translation>Taille de texte normale</translation>
    </message>
    <message id="text_key_read_pause">
        <source>Read aloud or pause</source>
        <extracomment>Keyboard shortcuts window: what the read key does</extracomment>
        <translation>Lire à voix haute ou mettre en pause</translation>
    </message>
    <message id="text_key_smaller_text">
        <source>Smaller text</source>
        <extracomment>Keyboard shortcuts window: the key that makes the text area&apos;s text smaller</extracomment>
        <translation>Texte plus petit</translation>
    </message>
    <message id="text_key_stop">
        <source>Stop reading</source>
        <extracomment>Keyboard shortcuts window: the key that stops reading aloud</extracomment>
        <translation>Arrêter la lecture</translation>
    </message>
    <message id="text_keyboard_shortcuts">
        <source>Keyboard shortcuts</source>
        <extracomment>Title of the window that lists the program&apos;s keys</extracomment>
        <translation>Raccourcis clavier</translation>
    </message>
    <message id="text_line_per_scan">
        <source>Each scanned line on its own line</source>
        <extracomment>Switch on the settings page: each line the pen sends starts a new line instead of being joined to the one before</extracomment>
        <translation>Chaque ligne numérisée sur sa propre ligne</translation>
    </message>
    <message id="text_next_sentence">
        <source>Next sentence</source>
        <extracomment>Button beside the read button: reading goes on with the next sentence; its screen-reader name and tooltip</extracomment>
        <translation>Phrase suivante</translation>
    </message>
    <message id="text_pdf">
        <source>PDF</source>
        <extracomment>Export bar button: PDF document</extracomment>
        <translation>PDF</translation>
    </message>
    <message id="text_previous_sentence">
        <source>Previous sentence</source>
        <extracomment>Button beside the read button: reading goes back to the sentence before; its screen-reader name and tooltip</extracomment>
        <translation>Phrase précédente</translation>
    </message>
    <message id="text_reading">
        <source>Reading</source>
        <extracomment>Heading of the settings page&apos;s section about how the text area shows the text</extracomment>
        <translation>Lecture</translation>
    </message>
    <message id="text_reading_text_size">
        <source>Text size</source>
        <extracomment>Reading section: the size of the text in the text area, in percent</extracomment>
        <translation>Taille du texte</translation>
    </message>
    <message id="text_reading_line_spacing">
        <source>Line spacing</source>
        <extracomment>Reading section: the distance between the lines of the text area</extracomment>
        <translation>Interligne</translation>
    </message>
    <message id="text_reading_letter_spacing">
        <source>Letter spacing</source>
        <extracomment>Reading section: the distance between the letters of the text area</extracomment>
        <translation>Espacement des lettres</translation>
    </message>
    <message id="text_reading_font">
        <source>Font</source>
        <extracomment>Reading section: the font of the text area</extracomment>
        <translation>Police</translation>
    </message>
    <message id="text_reading_font_interface">
        <source>Interface font</source>
        <extracomment>Reading section, font choice: the font the rest of the program uses</extracomment>
        <translation>Police de l&apos;interface</translation>
    </message>
    <message id="text_reading_font_dyslexia">
        <source>Dyslexia-friendly (OpenDyslexic)</source>
        <extracomment>Reading section, font choice: the dyslexia-friendly font shipped with the program</extracomment>
        <translation>Adaptée à la dyslexie (OpenDyslexic)</translation>
    </message>
    <message id="text_reading_tint">
        <source>Background</source>
        <extracomment>Reading section: the colour behind the text of the text area</extracomment>
        <translation>Fond</translation>
    </message>
    <message id="text_reading_tint_none">
        <source>White</source>
        <extracomment>Reading section, background choice: no tint</extracomment>
        <translation>Blanc</translation>
    </message>
    <message id="text_reading_tint_cream">
        <source>Cream</source>
        <extracomment>Reading section, background choice: a pale cream tint</extracomment>
        <translation>Crème</translation>
    </message>
    <message id="text_reading_tint_blue">
        <source>Blue</source>
        <extracomment>Reading section, background choice: a pale blue tint</extracomment>
        <translation>Bleu</translation>
    </message>
    <message id="text_reading_tint_green">
        <source>Green</source>
        <extracomment>Reading section, background choice: a pale green tint</extracomment>
        <translation>Vert</translation>
    </message>
    <message id="text_reading_tint_rose">
        <source>Rose</source>
        <extracomment>Reading section, background choice: a pale rose tint</extracomment>
        <translation>Rose pâle</translation>
    </message>
    <message id="text_reading_line">
        <source>Reading line: dim the other lines while reading aloud</source>
        <extracomment>Reading section: switch that dims every line of the text area but the one being read aloud</extracomment>
        <translation>Ligne de lecture : estomper les autres lignes pendant la lecture à voix haute</translation>
    </message>
    <message id="text_read_voice">
        <source>Read voice:</source>
        <extracomment>Home page label in front of the chosen read voice</extracomment>
        <translation>Voix de lecture:</translation>
    </message>
    <message id="text_scan_for_pc">
        <source>1. Turn on the Bluetooth of the scanner.
2. Turn on the scanner ORBIWand Connect to enter the pairing state.
3. Turn on the Bluetooth of this computer.
4. Return to ORBIWand and execute the connection procedure again.</source>
        <extracomment>Steps shown on the connection page when no pen was found; one step per line</extracomment>
        <translation>1. Activez le Bluetooth du scanner.
2. Allumez le scanner ORBIWand Connect pour qu&apos;il passe en mode d&apos;appairage.
3. Activez le Bluetooth de cet ordinateur.
4. Revenez à ORBIWand et relancez la procédure de connexion.</translation>
    </message>
    <message id="text_scan_for_phone">
        <source>1. Turn on the Bluetooth of the scanner.
2. Turn on the scanner ORBIWand Connect to enter the pairing state.
3. Turn on the Bluetooth of the mobile phone.
4. Enter the mobile phone settings, open the ORBIWand Connect application, and turn on Bluetooth authorization.
5. Return to ORBIWand Connect and execute the connection procedure again.</source>
        <extracomment>Steps for the phone apps (not shown on the desktop); one step per line</extracomment>
        <translation>1. Activez le Bluetooth du scanner.
2. Allumez le scanner ORBIWand Connect pour qu&apos;il passe en mode d&apos;appairage.
3. Activez le Bluetooth du téléphone portable.
4. Ouvrez les paramètres du téléphone portable, sélectionnez l&apos;application ORBIWand Connect et autorisez le Bluetooth.
5. Revenez à ORBIWand Connect et relancez la procédure de connexion.</translation>
    </message>
    <message id="text_scan_language">
        <source>Scan language:</source>
        <extracomment>Home page label in front of the chosen scan language</extracomment>
        <translation>Langue de numérisation:</translation>
    </message>
    <message id="text_scan_qr_code">
        <source>Align the camera with a barcode</source>
        <extracomment>Not shown on the desktop</extracomment>
        <translation>Placez un code-barres face à la caméra</translation>
    </message>
    <message id="text_scan_scanpan">
        <source>Searching for nearby scanners...</source>
        <extracomment>Connection page while the search for the pen runs</extracomment>
        <translation>Recherche de scanners à proximité...</translation>
    </message>
    <message id="text_select_language">
        <source>Select language</source>
        <extracomment>Title of the scan-language and read-voice list page</extracomment>
        <translation>Sélectionner la langue</translation>
    </message>
    <message id="text_settings">
        <source>Settings</source>
        <extracomment>Title of the settings page</extracomment>
        <translation>Options</translation>
    </message>
    <message id="text_speak_each_line">
        <source>Speak each new line</source>
        <extracomment>The home page&apos;s switch that reads each scanned line aloud as soon as it arrives; also its screen-reader name</extracomment>
        <translation>Lire à voix haute chaque nouvelle ligne</translation>
    </message>
    <message id="text_speech_speed">
        <source>Speech speed control</source>
        <extracomment>Title of the speech-speed dialog</extracomment>
        <translation>Réglage de la vitesse de lecture</translation>
    </message>
    <message id="text_spell_check">
        <source>Check spelling</source>
        <extracomment>Switch on the settings page that turns the spelling check of the text area on or off</extracomment>
        <translation>Vérifier l’orthographe</translation>
    </message>
    <message id="text_spelling_add">
        <source>Add to dictionary</source>
        <extracomment>Text area context menu over an unknown word: keeps the word in the user&apos;s own dictionary</extracomment>
        <translation>Ajouter au dictionnaire</translation>
    </message>
    <message id="text_spelling_ignore">
        <source>Ignore</source>
        <extracomment>Text area context menu over an unknown word: no longer marks it until the program ends</extracomment>
        <translation>Ignorer</translation>
    </message>
    <message id="text_spelling_next">
        <source>Next unknown word</source>
        <extracomment>Text area context menu: selects the next word the dictionary does not know (also F7)</extracomment>
        <translation>Mot inconnu suivant</translation>
    </message>
    <message id="text_spelling_no_suggestions">
        <source>No suggestions</source>
        <extracomment>Text area context menu over an unknown word the dictionary has no correction for</extracomment>
        <translation>Aucune suggestion</translation>
    </message>
    <message id="text_txt">
        <source>txt</source>
        <extracomment>Export bar button: plain-text file</extracomment>
        <translation>txt</translation>
    </message>
    <message id="text_type_into_windows">
        <source>Type into other windows</source>
        <extracomment>The home page&apos;s switch that types each scanned line into the window the user works in; also its tooltip</extracomment>
        <translation>Taper dans d&apos;autres fenêtres</translation>
    </message>
    <message id="text_type_after_line">
        <source>After each typed line</source>
        <extracomment>Label of the choice of what is typed after each line</extracomment>
        <translation>Après chaque ligne tapée</translation>
    </message>
    <message id="text_type_after_space">
        <source>A space</source>
        <extracomment>Typed after each line: one space (as the text area does)</extracomment>
        <translation>Un espace</translation>
    </message>
    <message id="text_type_after_new_line">
        <source>A new line</source>
        <extracomment>Typed after each line: the Enter key</extracomment>
        <translation>Un retour à la ligne</translation>
    </message>
    <message id="text_type_after_nothing">
        <source>Nothing</source>
        <extracomment>Typed after each line: nothing</extracomment>
        <translation>Rien</translation>
    </message>
    <message id="text_typing_status">
        <source>Typing into the active window</source>
        <extracomment>Status band while each scanned line is typed into the window the user works in</extracomment>
        <translation>Saisie dans la fenêtre active</translation>
    </message>
    <message id="text_url">
        <source>https://www.orbiwand.com/</source>
        <extracomment>The maker&apos;s website address on the about page; the same in every language</extracomment>
        <translation>https://www.orbiwand.com/</translation>
    </message>
    <message id="text_user_agreement">
        <source>User Agreement</source>
        <extracomment>Link at the bottom of the about page</extracomment>
        <translation>Accord utilisateur</translation>
    </message>
    <message id="text_user_policy">
        <source>Privacy Policy</source>
        <extracomment>Link at the bottom of the about page</extracomment>
        <translation>Politique de confidentialité</translation>
    </message>
    <message id="text_version">
        <source>Version%1</source>
        <extracomment>Version line of the about page; %1 is the version, such as 1.0.0</extracomment>
        <translation>Version%1</translation>
    </message>
    <message id="text_word">
        <source>Word</source>
        <extracomment>Export bar button: document for word processors (RTF)</extracomment>
        <translation>Word</translation>
    </message>
    <message id="title_app_name">
        <source>ORBIWand</source>
        <extracomment>Product name on the about page</extracomment>
        <translation>ORBIWand</translation>
    </message>
    <message id="title_scan_qr_code">
        <source>Scan the code</source>
        <extracomment>Not shown on the desktop</extracomment>
        <translation>Scanner le code</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name></name>
    <message id="hintText">
        <source>Scanned content is shown here</source>
        <extracomment>Placeholder of the home page&apos;s text area while it is empty</extracomment>
        <translation>El contenido escaneado se muestra aquí</translation>
    </message>
    <message id="hint_ble_connected">
        <source>Bluetooth connected</source>
        <extracomment>Toast when the pen has connected</extracomment>
        <translation>Bluetooth conectado</translation>
    </message>
    <message id="hint_camera_permission">
        <source>Scanning requires camera permission</source>
        <extracomment>Not shown on the desktop; kept for the pen&apos;s companion apps</extracomment>
        <translation>El escaneo requiere permiso de cámara</translation>
    </message>
    <message id="hint_clear_success">
        <source>Successfully cleared!</source>
        <extracomment>Toast after the text area was cleared</extracomment>
        <translation>¡Borrado con éxito!</translation>
    </message>
    <message id="hint_copy_empty">
        <source>Cannot be empty!</source>
        <extracomment>Toast when copy or export finds no text</extracomment>
        <translation>¡No puede estar vacío!</translation>
    </message>
    <message id="hint_copy_success">
        <source>Copy Successfully!</source>
        <extracomment>Toast after the text was copied to the clipboard</extracomment>
        <translation>¡Copiado con éxito!</translation>
    </message>
    <message id="hint_language_not_support">
        <source>%1 language pack not downloaded</source>
        <extracomment>Not shown on the desktop; %1 is a language name</extracomment>
        <translation>El paquete de idiomas %1 no se ha descargado</translation>
    </message>
    <message id="hint_please_turn_on_location">
        <source>Please enable Bluetooth and location permissions</source>
        <extracomment>Not shown on the desktop; kept for the pen&apos;s companion apps</extracomment>
        <translation>Active Bluetooth y los permisos de ubicación</translation>
    </message>
    <message id="hint_spelling_dictionary_missing">
        <source>No spelling dictionary for the scan language. Install %1 to have it checked.</source>
        <extracomment>Toast once per scan language without an installed spelling dictionary; %1 is the Debian package that brings it</extracomment>
        <translation>No hay diccionario para el idioma de escaneo. Instale %1 para revisar la ortografía.</translation>
    </message>
    <message id="hint_text_restored">
        <source>Restored %1 characters from your last session</source>
        <extracomment>Toast at start when the text of the last session came back; %1 is how many characters</extracomment>
        <translation>Se han restaurado %1 caracteres de la última sesión</translation>
    </message>
    <message id="hint_text_not_saved">
        <source>Cannot save the text in %1: it is kept only while the program is open. Export it to keep it.</source>
        <extracomment>Toast when the folder that keeps the scanned text between sessions cannot be written; %1 is the folder</extracomment>
        <translation>No se puede guardar el texto en %1: solo se conserva mientras el programa esté abierto. Expórtelo para conservarlo.</translation>
    </message>
    <message id="hint_typing_incomplete">
        <source>Not fully typed: “%1” stays in the text area.</source>
        <extracomment>Toast when a scanned line could not be typed whole into the window the user works in; %1 is the line&apos;s first words</extracomment>
        <translation>No se escribió por completo: «%1» queda en el área de texto.</translation>
    </message>
    <message id="hint_typing_unsupported">
        <source>Not typed: this desktop cannot type some characters of “%1”. The line stays in the text area.</source>
        <extracomment>Toast when a scanned line has characters the desktop&apos;s typing method cannot send, so none of it was typed; %1 is the line&apos;s first words</extracomment>
        <translation>No se escribió: este escritorio no puede escribir algunos caracteres de «%1». La línea queda en el área de texto.</translation>
    </message>
    <message id="hint_typing_no_method">
        <source>This desktop offers no way to type into other windows. Scanned lines stay in the text area.</source>
        <extracomment>Beside the typing switch and as a toast when the desktop gives no way to type into other windows</extracomment>
        <translation>Este escritorio no ofrece ninguna forma de escribir en otras ventanas. Las líneas escaneadas quedan en el área de texto.</translation>
    </message>
    <message id="hint_typing_refused">
        <source>Permission to type into other windows was refused. Scanned lines stay in the text area; switch it on again to be asked again.</source>
        <extracomment>Beside the typing switch and as a toast when the user refused the desktop&apos;s permission to type</extracomment>
        <translation>Se denegó el permiso para escribir en otras ventanas. Las líneas escaneadas quedan en el área de texto; actívelo de nuevo para que se le vuelva a preguntar.</translation>
    </message>
    <message id="hint_typing_needs_permission">
        <source>Allow quillhub under Privacy &amp; Security &gt; Accessibility in the system settings, then switch typing on again. Scanned lines stay in the text area.</source>
        <extracomment>Beside the typing switch on macOS while the accessibility permission is missing</extracomment>
        <translation>Permita quillhub en Ajustes del sistema &gt; Privacidad y seguridad &gt; Accesibilidad y vuelva a activar la escritura. Las líneas escaneadas quedan en el área de texto.</translation>
    </message>
    <message id="hint_write_failed">
        <source>Write failed, please try again later!</source>
        <extracomment>Toast when an export could not be written</extracomment>
        <translation>Error de escritura, ¡inténtelo de nuevo más tarde!</translation>
    </message>
    <message id="hint_write_success">
        <source>Download successful to %1</source>
        <extracomment>Toast after an export was written but could not be opened; %1 is the file&apos;s path</extracomment>
        <translation>Descarga exitosa a %1</translation>
    </message>
    <message id="text_about">
        <source>About</source>
        <extracomment>Title of the about page and its row on the settings page</extracomment>
        <translation>Acerca de</translation>
    </message>
    <message id="text_agree">
        <source>Agree</source>
        <extracomment>Button accepting the user agreement (not shown on the desktop)</extracomment>
        <translation>Aceptar</translation>
    </message>
    <message id="text_agreement_content">
        <source>Thank you for using ORBIWand. We have updated our User Agreement and Privacy Policy to explain more clearly how the application works, which information it processes on your computer and how that information is protected. Before you continue, please take a few minutes to read the 《User Agreement》 and the 《Privacy Policy》 carefully, especially the sections on the use of Bluetooth, the storage of scanned text and exported documents, and your rights as a user. By tapping Agree, you confirm that you have read, understood and accepted both documents in their updated form. If you do not agree, tap Disagree; some functions of the application may then not be available to you. Thank you for your trust.</source>
        <extracomment>Paragraph asking to accept the updated agreements (not shown on the desktop)</extracomment>
        <translation>Gracias por usar ORBIWand. Hemos actualizado nuestro Acuerdo de usuario y nuestra Política de privacidad para explicar con mayor claridad cómo funciona la aplicación, qué información procesa en su ordenador y cómo se protege esa información. Antes de continuar, dedique unos minutos a leer con atención el 《Acuerdo de usuario》 y la 《Política de privacidad》, en particular los apartados sobre el uso de Bluetooth, el almacenamiento del texto escaneado y de los documentos exportados, y sus derechos como usuario. Al tocar Aceptar, confirma que ha leído, entendido y aceptado ambos documentos en su versión actualizada. Si no está de acuerdo, toque Rechazar; es posible que algunas funciones de la aplicación no estén disponibles. Gracias por su confianza.</translation>
    </message>
    <message id="text_agreement_privacy">
        <source>《Privacy Policy》</source>
        <extracomment>Name of the privacy policy as a link in running text</extracomment>
        <translation>《Política de privacidad》</translation>
    </message>
    <message id="text_agreement_title">
        <source>User Agreement and Privacy Policy</source>
        <extracomment>Title of the agreement dialog (not shown on the desktop)</extracomment>
        <translation>Acuerdo de usuario y política de privacidad</translation>
    </message>
    <message id="text_agreement_user">
        <source>《User Agreement》</source>
        <extracomment>Name of the user agreement as a link in running text</extracomment>
        <translation>《Acuerdo de usuario》</translation>
    </message>
    <message id="text_ble_connect">
        <source>Bluetooth connection</source>
        <extracomment>Title of the connection page</extracomment>
        <translation>Conexión Bluetooth</translation>
    </message>
    <message id="text_ble_connect_failed">
        <source>Bluetooth connection failed, please try again later</source>
        <extracomment>Connection page when the search found no pen</extracomment>
        <translation>Error en la conexión Bluetooth, inténtelo de nuevo más tarde</translation>
    </message>
    <message id="text_ble_disconnect">
        <source>Bluetooth disconnected</source>
        <extracomment>Not shown on the desktop</extracomment>
        <translation>Bluetooth desconectado</translation>
    </message>
    <message id="text_ble_turn_off">
        <source>Please turn on Bluetooth</source>
        <extracomment>Toast when the computer&apos;s Bluetooth is off</extracomment>
        <translation>Active el Bluetooth</translation>
    </message>
    <message id="text_ble_unavailable">
        <source>Bluetooth unavailable</source>
        <extracomment>Toast when the computer has no usable Bluetooth adapter</extracomment>
        <translation>Bluetooth no disponible</translation>
    </message>
    <message id="text_cancel">
        <source>cancel</source>
        <extracomment>Button of the speech-speed dialog that closes it unchanged</extracomment>
        <translation>Cancelar</translation>
    </message>
    <message id="text_confirm">
        <source>confirm</source>
        <extracomment>Button of the speech-speed dialog that applies the speed</extracomment>
        <translation>confirmación</translation>
    </message>
    <message id="text_connect">
        <source>Connect</source>
        <extracomment>Home page button that starts a search for the pen</extracomment>
        <translation>Conectar</translation>
    </message>
    <message id="text_connected">
        <source>Connected</source>
        <extracomment>Home page link state: the pen is connected</extracomment>
        <translation>Conectado</translation>
    </message>
    <message id="text_copyright">
        <source>Copyright © 2024 ORBIWand. All rights reserved.</source>
        <extracomment>Copyright line on the about page</extracomment>
        <translation>Copyright © 2024 ORBIWand. All rights reserved.</translation>
    </message>
    <message id="text_disagree">
        <source>Disagree</source>
        <extracomment>Button declining the user agreement (not shown on the desktop)</extracomment>
        <translation>Rechazar</translation>
    </message>
    <message id="text_disconnect">
        <source>Not connected</source>
        <extracomment>Home page link state: no pen connected</extracomment>
        <translation>no conectado</translation>
    </message>
    <message id="text_interface_language">
        <source>Interface language</source>
        <extracomment>Title of the interface-language page and its row on the settings page</extracomment>
        <translation>Idioma de la interfaz</translation>
    </message>
    <message id="text_key_back">
        <source>Close the page and go back</source>
        <extracomment>Keyboard shortcuts window: the key that closes the page on top (Escape)</extracomment>
        <translation>Cerrar la página y volver</translation>
    </message>
    <message id="text_key_larger_text">
        <source>Larger text</source>
        <extracomment>Keyboard shortcuts window: the key that makes the text area&apos;s text larger</extracomment>
        <translation>Texto más grande</translation>
    </message>
    <message id="text_key_normal_text">
        <source>Normal text size</source>
        <extracomment>Keyboard shortcuts window: the key that brings the text area&apos;s text back to its normal size</extracomment>
        <translation>Tamaño de texto normal</translation>
    </message>
    <message id="text_key_read_pause">
        <source>Read aloud or pause</source>
        <extracomment>Keyboard shortcuts window: what the read key does</extracomment>
        <translation>Leer en voz alta o pausar</translation>
    </message>
    <message id="text_key_smaller_text">
        <source>Smaller text</source>
        <extracomment>Keyboard shortcuts window: the key that makes the text area&apos;s text smaller</extracomment>
        <translation>Texto más pequeño</translation>
    </message>
    <message id="text_key_stop">
        <source>Stop reading</source>
        <extracomment>Keyboard shortcuts window: the key that stops reading aloud</extracomment>
        <translation>Detener la lectura</translation>
    </message>
    <message id="text_keyboard_shortcuts">
        <source>Keyboard shortcuts</source>
        <extracomment>Title of the window that lists the program&apos;s keys</extracomment>
        <translation>Atajos de teclado</translation>
    </message>
    <message id="text_line_per_scan">
        <source>Each scanned line on its own line</source>
        <extracomment>Switch on the settings page: each line the pen sends starts a new line instead of being joined to the one before</extracomment>
        <translation>Cada línea escaneada en su propia línea</translation>
    </message>
    <message id="text_next_sentence">
        <source>Next sentence</source>
        <extracomment>Button beside the read button: reading goes on with the next sentence; its screen-reader name and tooltip</extracomment>
        <translation>Frase siguiente</translation>
    </message>
    <message id="text_pdf">
        <source>PDF</source>
        <extracomment>Export bar button: PDF document</extracomment>
        <translation>PDF</translation>
    </message>
    <message id="text_previous_sentence">
        <source>Previous sentence</source>
        <extracomment>Button beside the read button: reading goes back to the sentence before; its screen-reader name and tooltip</extracomment>
        <translation>Frase anterior</translation>
    </message>
    <message id="text_reading">
        <source>Reading</source>
        <extracomment>Heading of the settings page&apos;s section about how the text area shows the text</extracomment>
        <translation>Lectura</translation>
    </message>
    <message id="text_reading_text_size">
        <source>Text size</source>
        <extracomment>Reading section: the size of the text in the text area, in percent</extracomment>
        <translation>Tamaño del texto</translation>
    </message>
    <message id="text_reading_line_spacing">
        <source>Line spacing</source>
        <extracomment>Reading section: the distance between the lines of the text area</extracomment>
        <translation>Interlineado</translation>
    </message>
    <message id="text_reading_letter_spacing">
        <source>Letter spacing</source>
        <extracomment>Reading section: the distance between the letters of the text area</extracomment>
        <translation>Espaciado entre letras</translation>
    </message>
    <message id="text_reading_font">
        <source>Font</source>
        <extracomment>Reading section: the font of the text area</extracomment>
        <translation>Fuente</translation>
    </message>
    <message id="text_reading_font_interface">
        <source>Interface font</source>
        <extracomment>Reading section, font choice: the font the rest of the program uses</extracomment>
        <translation>Fuente de la interfaz</translation>
    </message>
    <message id="text_reading_font_dyslexia">
        <source>Dyslexia-friendly (OpenDyslexic)</source>
        <extracomment>Reading section, font choice: the dyslexia-friendly font shipped with the program</extracomment>
        <translation>Para dislexia (OpenDyslexic)</translation>
    </message>
    <message id="text_reading_tint">
        <source>Background</source>
        <extracomment>Reading section: the colour behind the text of the text area</extracomment>
        <translation>Fondo</translation>
    </message>
    <message id="text_reading_tint_none">
        <source>White</source>
        <extracomment>Reading section, background choice: no tint</extracomment>
        <translation>Blanco</translation>
    </message>
    <message id="text_reading_tint_cream">
        <source>Cream</source>
        <extracomment>Reading section, background choice: a pale cream tint</extracomment>
        <translation>Crema</translation>
    </message>
    <message id="text_reading_tint_blue">
        <source>Blue</source>
        <extracomment>Reading section, background choice: a pale blue tint</extracomment>
        <translation>Azul</translation>
    </message>
    <message id="text_reading_tint_green">
        <source>Green</source>
        <extracomment>Reading section, background choice: a pale green tint</extracomment>
        <translation>Verde</translation>
    </message>
    <message id="text_reading_tint_rose">
        <source>Rose</source>
        <extracomment>Reading section, background choice: a pale rose tint</extracomment>
        <translation>Rosa</translation>
    </message>
    <message id="text_reading_line">
        <source>Reading line: dim the other lines while reading aloud</source>
        <extracomment>Reading section: switch that dims every line of the text area but the one being read aloud</extracomment>
        <translation>Línea de lectura: atenuar las demás líneas al leer en voz alta</translation>
    </message>
    <message id="text_read_voice">
        <source>Read voice:</source>
        <extracomment>Home page label in front of the chosen read voice</extracomment>
        <translation>Voz de lectura:</translation>
    </message>
    <message id="text_scan_for_pc">
        <source>1. Turn on the Bluetooth of the scanner.
2. Turn on the scanner ORBIWand Connect to enter the pairing state.
3. Turn on the Bluetooth of this computer.
4. Return to ORBIWand and execute the connection procedure again.</source>
        <extracomment>Steps shown on the connection page when no pen was found; one step per line</extracomment>
        <translation>1. Active el Bluetooth del escáner.
2. Encienda el escáner ORBIWand Connect para que entre en modo de emparejamiento.
3. Active el Bluetooth de este equipo.
4. Vuelva a ORBIWand y ejecute de nuevo el procedimiento de conexión.</translation>
    </message>
    <message id="text_scan_for_phone">
        <source>1. Turn on the Bluetooth of the scanner.
2. Turn on the scanner ORBIWand Connect to enter the pairing state.
3. Turn on the Bluetooth of the mobile phone.
4. Enter the mobile phone settings, open the ORBIWand Connect application, and turn on Bluetooth authorization.
5. Return to ORBIWand Connect and execute the connection procedure again.</source>
        <extracomment>Steps for the phone apps (not shown on the desktop); one step per line</extracomment>
        <translation>1. Active el Bluetooth del escáner.
2. Encienda el escáner ORBIWand Connect para que entre en modo de emparejamiento.
3. Active el Bluetooth del teléfono móvil.
4. Abra los ajustes del teléfono móvil, entre en la aplicación ORBIWand Connect y conceda el permiso de Bluetooth.
5. Vuelva a ORBIWand Connect y ejecute de nuevo el procedimiento de conexión.</translation>
    </message>
    <message id="text_scan_language">
        <source>Scan language:</source>
        <extracomment>Home page label in front of the chosen scan language</extracomment>
        <translation>Idioma de escaneo:</translation>
    </message>
    <message id="text_scan_qr_code">
        <source>Align the camera with a barcode</source>
        <extracomment>Not shown on the desktop</extracomment>
        <translation>Apunte la cámara a un código de barras</translation>
    </message>
    <message id="text_scan_scanpan">
        <source>Searching for nearby scanners...</source>
        <extracomment>Connection page while the search for the pen runs</extracomment>
        <translation>Buscando escáneres cercanos...</translation>
    </message>
    <message id="text_select_language">
        <source>Select language</source>
        <extracomment>Title of the scan-language and read-voice list page</extracomment>
        <translation>Seleccionar idioma</translation>
    </message>
    <message id="text_settings">
        <source>Settings</source>
        <extracomment>Title of the settings page</extracomment>
        <translation>Configuración</translation>
    </message>
    <message id="text_speak_each_line">
        <source>Speak each new line</source>
        <extracomment>The home page&apos;s switch that reads each scanned line aloud as soon as it arrives; also its screen-reader name</extracomment>
        <translation>Leer en voz alta cada línea nueva</translation>
    </message>
    <message id="text_speech_speed">
        <source>Speech speed control</source>
        <extracomment>Title of the speech-speed dialog</extracomment>
        <translation>Control de velocidad de voz</translation>
    </message>
    <message id="text_spell_check">
        <source>Check spelling</source>
        <extracomment>Switch on the settings page that turns the spelling check of the text area on or off</extracomment>
        <translation>Revisar ortografía</translation>
    </message>
    <message id="text_spelling_add">
        <source>Add to dictionary</source>
        <extracomment>Text area context menu over an unknown word: keeps the word in the user&apos;s own dictionary</extracomment>
        <translation>Añadir al diccionario</translation>
    </message>
    <message id="text_spelling_ignore">
        <source>Ignore</source>
        <extracomment>Text area context menu over an unknown word: no longer marks it until the program ends</extracomment>
        <translation>Ignorar</translation>
    </message>
    <message id="text_spelling_next">
        <source>Next unknown word</source>
        <extracomment>Text area context menu: selects the next word the dictionary does not know (also F7)</extracomment>
        <translation>Siguiente palabra desconocida</translation>
    </message>
    <message id="text_spelling_no_suggestions">
        <source>No suggestions</source>
        <extracomment>Text area context menu over an unknown word the dictionary has no correction for</extracomment>
        <translation>Sin sugerencias</translation>
    </message>
    <message id="text_txt">
        <source>txt</source>
        <extracomment>Export bar button: plain-text file</extracomment>
        <translation>txt</translation>
    </message>
    <message id="text_type_into_windows">
        <source>Type into other windows</source>
        <extracomment>The home page&apos;s switch that types each scanned line into the window the user works in; also its tooltip</extracomment>
        <translation>Escribir en otras ventanas</translation>
    </message>
    <message id="text_type_after_line">
        <source>After each typed line</source>
        <extracomment>Label of the choice of what is typed after each line</extracomment>
        <translation>Tras cada línea escrita</translation>
    </message>
    <message id="text_type_after_space">
        <source>A space</source>
        <extracomment>Typed after each line: one space (as the text area does)</extracomment>
        <translation>Un espacio</translation>
    </message>
    <message id="text_type_after_new_line">
        <source>A new line</source>
        <extracomment>Typed after each line: the Enter key</extracomment>
        <translation>Una línea nueva</translation>
    </message>
    <message id="text_type_after_nothing">
        <source>Nothing</source>
        <extracomment>Typed after each line: nothing</extracomment>
        <translation>Nada</translation>
    </message>
    <message id="text_typing_status">
        <source>Typing into the active window</source>
        <extracomment>Status band while each scanned line is typed into the window the user works in</extracomment>
        <translation>Escribiendo en la ventana activa</translation>
    </message>
    <message id="text_url">
        <source>https://www.orbiwand.com/</source>
        <extracomment>The maker&apos;s website address on the about page; the same in every language</extracomment>
        <translation>https://www.orbiwand.com/</translation>
    </message>
    <message id="text_user_agreement">
        <source>User Agreement</source>
        <extracomment>Link at the bottom of the about page</extracomment>
        <translation>Acuerdo de usuario</translation>
    </message>
    <message id="text_user_policy">
        <source>Privacy Policy</source>
        <extracomment>Link at the bottom of the about page</extracomment>
        <translation>Política de privacidad</translation>
    </message>
    <message id="text_version">
        <source>Version%1</source>
        <extracomment>Version line of the about page; %1 is the version, such as 1.0.0</extracomment>
        <translation>Versión %1</translation>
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
        <translation>Escanear el código</translation>
    </message>
</context>
</TS>

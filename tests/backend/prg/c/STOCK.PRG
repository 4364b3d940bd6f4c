MEMVAR std_text, c_screen, c_inverse, c_uline, double_box, next_prog, screen_no, menu_msg, GetList, menu_no_0, menu_no_1, menu_no_2, menu_no_3, menu_no_4, menu_no_5, menu_no_6, menu_no_7, menu_no_8, menu_no_9
PROCEDURE STOCK
   PRIVATE std_text[73], c_screen, c_inverse, c_uline, double_box, next_prog, screen_no, menu_msg
   menu_setup("DEPOT LTD", "W/B", "N/W", "W+/B", "dd/mm/yy")
@ 0,0 CLEAR
   menu_dispatch("B")
   RETURN
 
*******************************************************************************
PROCEDURE Bmenu_0
  PARAMETERS menu_no_0
  
  screen_no = 0                         &&Set menu number
  CLEAR
  @ 0,2 SAY std_text[73]
  SET COLOR TO &c_inverse
  @ 0,32 SAY ' DEPOT STORES '
  SET COLOR TO &c_screen
  @ 1,0 SAY DATE()
  SET COLOR TO &c_uline
  @ 2,37 SAY "STOCK"
  SET COLOR TO &c_inverse
  SET COLOR TO &c_screen
  menu_msg = CENTRE("Stock of one product", 79)
  @ 9,31 PROMPT LEFT("Stock enquiry" + SPACE(17), 17) MESSAGE menu_msg
  @ 11,31 PROMPT LEFT("Back to the depot" + SPACE(17), 17)
  DO dbox WITH 8,29,12,49, double_box, SCN_CLR(c_screen)
  SET COLOR TO ,&c_inverse
  MENU to menu_no_0
  SET COLOR TO &c_screen
  
  DO CASE
    CASE menu_no_0 = 1
      next_prog = "STOCKENQ"
    CASE menu_no_0 = 2
      next_prog = ''
    OTHERWISE
      next_prog = ''
  ENDCASE
  
  IF LEFT(next_prog, 4) = 'MENU' .AND. LEN(next_prog) = 5
    next_prog = RIGHT(next_prog, 1)
  ENDIF
  
  RETURN
*******************************************************************************
// Support routines of a generated menu program, dialect "C": appended to the
// program's source after its menu procedures. They set up the memory
// variables the menus read, draw the boxes and messages the menus ask for,
// and run the menu or program each choice names. Every routine is STATIC, so
// that the menu modules of one application never clash; the menus themselves
// and the program's own procedure are the module's only public names.
// The program's head declares the variables (PRIVATE) before it calls these.

// The routines of both dialects.

#define MENU_MESSAGE_ROW     24
#define MENU_SCREEN_WIDTH    80
#define MENU_NAME_CHARS      10

// Sets the program's memory variables (the program's title as text 73, the
// three colours, the double-line box, menu 0 to start with) and the message
// line the menus' prompts describe themselves on, and the date format of the
// disk (none given: the language's own). A colour that is not text becomes
// the terminal's default.
STATIC PROCEDURE menu_setup( cTitle, cScreen, cInverse, cUline, cDateFormat )

   LOCAL aRoutines := menu_routines()

   HB_SYMBOL_UNUSED( aRoutines )

   IF ! HB_ISARRAY( M->std_text )
      M->std_text := Array( 73 )
   ENDIF
   AFill( M->std_text, "" )
   M->std_text[ 73 ] := menu_text( cTitle )
   M->c_screen := menu_text( cScreen )
   M->c_inverse := menu_text( cInverse )
   M->c_uline := menu_text( cUline )
   M->double_box := Chr( 201 ) + Chr( 205 ) + Chr( 187 ) + Chr( 186 ) + ;
      Chr( 188 ) + Chr( 205 ) + Chr( 200 ) + Chr( 186 )
   M->next_prog := "0"
   M->screen_no := 0
   M->menu_msg := ""
   IF HB_ISSTRING( cDateFormat ) .AND. ! Empty( cDateFormat )
      SET DATE FORMAT TO ( cDateFormat )
   ENDIF
   menu_screen()

   RETURN

// The screen state every menu starts from; set again after a program of the
// application has run, since that program sets its own.
STATIC PROCEDURE menu_screen()

   SET MESSAGE TO MENU_MESSAGE_ROW CENTER
   SetColor( M->c_screen )
   SetCursor( 0 )

   RETURN

// Draws a double-line box in the colour given without touching its inside,
// where the prompts already stand. A box whose left and right columns are
// the same is the divider between the two columns of a menu: a vertical line
// joined to the box's top and bottom lines.
STATIC PROCEDURE dbox( nTop, nLeft, nBottom, nRight, cBox, cColour )

   LOCAL nRow

   IF ! ( HB_ISNUMERIC( nTop ) .AND. HB_ISNUMERIC( nLeft ) .AND. ;
         HB_ISNUMERIC( nBottom ) .AND. HB_ISNUMERIC( nRight ) )
      RETURN
   ENDIF
   IF ! HB_ISSTRING( cBox ) .OR. Len( cBox ) < 8
      cBox := M->double_box
   ENDIF
   cColour := menu_text( cColour )
   IF nLeft == nRight
      hb_DispOutAtBox( nTop, nLeft, Chr( 203 ), cColour )
      FOR nRow := nTop + 1 TO nBottom - 1
         hb_DispOutAtBox( nRow, nLeft, SubStr( cBox, 4, 1 ), cColour )
      NEXT
      hb_DispOutAtBox( nBottom, nLeft, Chr( 202 ), cColour )
   ELSE
      DispBox( nTop, nLeft, nBottom, nRight, Left( cBox, 8 ), cColour )
   ENDIF

   RETURN

// The text centred in a field of the width given: blanks on both sides, cut
// to the width when it is longer.
STATIC FUNCTION CENTRE( cText, nWidth )

   cText := AllTrim( menu_text( cText ) )
   IF ! HB_ISNUMERIC( nWidth ) .OR. nWidth < 0
      nWidth := Len( cText )
   ENDIF

   RETURN PadC( Left( cText, nWidth ), nWidth )

// Runs the menus until a choice ends the program. next_prog names what
// runs next: one digit is a menu of this program (its procedure carries the
// module's prefix), a name is a program of the application, empty ends the
// program. After a program the menu it was chosen from comes back.
STATIC PROCEDURE menu_dispatch( cPrefix )

   LOCAL cNext
   LOCAL nFrom

   cPrefix := Upper( menu_text( cPrefix ) )
   DO WHILE .T.
      cNext := Upper( AllTrim( menu_text( M->next_prog ) ) )
      nFrom := iif( HB_ISNUMERIC( M->screen_no ), M->screen_no, 0 )
      DO CASE
      CASE Empty( cNext )
         EXIT
      CASE Len( cNext ) == 1 .AND. IsDigit( cNext )
         IF menu_is_ours( cPrefix + "MENU_" + cNext )
            Do( cPrefix + "MENU_" + cNext )
         ELSEIF cNext == "0"
            menu_notice( "This program has no menu 0" )
            IF Empty( ProcName( 2 ) )
               ErrorLevel( 1 )
            ENDIF
            EXIT
         ELSE
            menu_notice( "Menu " + cNext + " is not part of this program" )
            M->next_prog := "0"
         ENDIF
      CASE ! menu_is_name( cNext )
         menu_notice( '"' + cNext + '" is not the name of a program' )
         M->next_prog := hb_ntos( nFrom )
      CASE menu_is_program( cNext )
         Do( cNext )
         menu_screen()
         M->next_prog := hb_ntos( nFrom )
      OTHERWISE
         menu_notice( cNext + " is not part of this application" )
         M->next_prog := hb_ntos( nFrom )
      ENDCASE
   ENDDO
   SetColor( "" )
   CLEAR SCREEN
   SetCursor( 1 )

   RETURN

// A name a program can have: a letter, then letters, digits and underscores,
// at most ten in all.
STATIC FUNCTION menu_is_name( cName )

   LOCAL nAt

   IF Len( cName ) < 1 .OR. Len( cName ) > MENU_NAME_CHARS .OR. ! IsAlpha( cName )
      RETURN .F.
   ENDIF
   FOR nAt := 2 TO Len( cName )
      IF ! ( SubStr( cName, nAt, 1 ) $ "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_" )
         RETURN .F.
      ENDIF
   NEXT

   RETURN .T.

// A menu procedure of this module, not one of the same name elsewhere.
STATIC FUNCTION menu_is_ours( cProc )

   RETURN hb_IsFunction( cProc ) .AND. ProcFile( cProc ) == ProcFile()

// A program of the application: its procedure is linked in and comes from
// the source file named after it, as every program of the application does;
// the language's own routines come from no such file.
STATIC FUNCTION menu_is_program( cName )

   LOCAL cFile

   IF ! hb_IsFunction( cName )
      RETURN .F.
   ENDIF
   hb_FNameSplit( ProcFile( cName ),, @cFile )

   RETURN Upper( cFile ) == cName

// Shows a notice on the message line, in the inverse colour with a beep,
// until a key is pressed; the key is not passed on to the menu.
STATIC PROCEDURE menu_notice( cText )

   LOCAL cOld := SetColor( M->c_inverse )

   Tone( 880, 1 )
   DispOutAt( MENU_MESSAGE_ROW, 0, CENTRE( cText + ": press a key", MENU_SCREEN_WIDTH - 1 ) )
   SetColor( cOld )
   Inkey( 0 )
   DispOutAt( MENU_MESSAGE_ROW, 0, Space( MENU_SCREEN_WIDTH - 1 ) )

   RETURN

// A value as text: anything else becomes empty text.
STATIC FUNCTION menu_text( xValue )

   RETURN iif( HB_ISSTRING( xValue ), xValue, "" )

// The routines of dialect "C" only.

// The colour a box is drawn in on the menu screen: the first (standard) pair
// of the colour given, so that the box stands in the screen's colour.
STATIC FUNCTION SCN_CLR( cColour )

   cColour := menu_text( cColour )

   RETURN iif( "," $ cColour, Left( cColour, At( ",", cColour ) - 1 ), cColour )

// The routines the menus call, which a program without a menu holds too.
STATIC FUNCTION menu_routines()

   RETURN { @dbox(), @SCN_CLR() }

@HEADER                                                                         
                           CUSTOMER LIST                       Page PPPP        
 Number Name                           Opened       Balance                     
~郾北北 郾北北北北北北北北北北北北北北 郾北北北  郾北北冰北                     
@TOTAL                                                                          
 Total balance                                 郾北北北冰北  Printed DD/MM/YY   

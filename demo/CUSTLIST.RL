@HEADER                                                                         
                           CUSTOMER LIST                         Page PPPP      
Number Name                            Town                    Balance          
~郾北北 郾北北北北北北北北北北北北北北 郾北北北北北北北北北 郾北北冰北          
@TOTAL                                                                          
Printed DD/MM/YY at HH:MM:SS                                                    
